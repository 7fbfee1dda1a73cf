#include "input/piece_rule.hpp"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tarvek {

std::size_t drop_carriage_returns(unsigned char* text, std::size_t size) {
    // Nothing moves before the first carriage return; an empty text may have no address.
    const void* first = size != 0 ? std::memchr(text, '\r', size) : nullptr;
    if (first == nullptr) {
        return size;
    }
    std::size_t in = static_cast<std::size_t>(static_cast<const unsigned char*>(first) - text);
    std::size_t out = in;
#if defined(__SSE2__)
    // After it, where a DOS file has one on every line: sixteen bytes a step, up to the next
    // carriage return. Bytes only ever move down, each read before it is written over.
    constexpr std::size_t chunk_bytes = 16;
    const __m128i returns = _mm_set1_epi8('\r');
    while (in + chunk_bytes < size) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + in));
        const auto found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, returns)));
        if (found == 0) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(text + out), chunk);
            in += chunk_bytes;
            out += chunk_bytes;
            continue;
        }
        // The bytes before the chunk's first carriage return. A store of the whole chunk is
        // safe only where it covers bytes already read: more than a chunk behind.
        const auto before = static_cast<std::size_t>(std::countr_zero(found));
        if (in - out >= chunk_bytes) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(text + out), chunk);
        } else {
            std::memmove(text + out, text + in, before);
        }
        in += before;
        out += before;
        if (text[in + 1] != '\n') {
            text[out++] = '\r';
        }
        ++in;
    }
#endif
    for (; in < size; ++in) {
        if (text[in] != '\r' || in + 1 >= size || text[in + 1] != '\n') {
            text[out++] = text[in];
        }
    }
    return out;
}

} // namespace tarvek
