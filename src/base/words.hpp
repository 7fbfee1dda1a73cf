// Eight bytes of text as one 64-bit word, the first byte in the lowest eight bits whatever the
// machine's byte order, so that the word-wide arithmetic of the reading, the scan and the
// fields is the same everywhere (a big-endian machine swaps the bytes once on the way in and
// once on the way out).
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace tarvek {

static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big,
              "a machine of mixed byte order");

constexpr std::uint64_t in_text_order(std::uint64_t word) {
    if constexpr (std::endian::native == std::endian::big) {
        return __builtin_bswap64(word);
    } else {
        return word;
    }
}

// The eight bytes at text, text[0] in the lowest byte.
inline std::uint64_t load_word(const char* text) {
    std::uint64_t word;
    std::memcpy(&word, text, sizeof word);
    return in_text_order(word);
}

// Stores word as eight bytes, its lowest byte at out[0].
inline void store_word(char* out, std::uint64_t word) {
    word = in_text_order(word);
    std::memcpy(out, &word, sizeof word);
}

// The top bit of each byte of a word.
constexpr std::uint64_t byte_high_bits = 0x8080808080808080;

// The top bit of each zero byte of word, and of no byte before the first zero one.
constexpr std::uint64_t zero_byte_flags(std::uint64_t word) {
    return (word - 0x0101010101010101) & ~word & byte_high_bits;
}

// The index of the first flagged byte; flags must not be 0.
constexpr int first_flagged_byte(std::uint64_t flags) {
    return std::countr_zero(flags) / 8;
}

} // namespace tarvek
