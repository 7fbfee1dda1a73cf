#include "line/line_scan.hpp"

#include "base/words.hpp"
#include "coords/coords.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tarvek {
namespace {

enum CharClass : unsigned char { token_char, blank_char, end_char };

// The white-space class of the C locale, the newline included, and the end of the line.
constexpr std::array<CharClass, 256> make_char_classes() {
    std::array<CharClass, 256> classes{};
    for (const char c : {' ', '\t', '\n', '\v', '\f', '\r'}) {
        classes[static_cast<unsigned char>(c)] = blank_char;
    }
    classes[0] = end_char;
    return classes;
}

constexpr std::array<CharClass, 256> char_classes = make_char_classes();

CharClass class_of(char c) {
    return char_classes[static_cast<unsigned char>(c)];
}

// Four tokens of the full widths with a blank after each of the first three.
constexpr std::size_t full_width_line = 2 * latitude_chars + 2 * longitude_chars + 3;
static_assert(full_width_line == 33 && latitude_chars == 7 && longitude_chars == 8);

} // namespace

bool scan_full_widths(const char* line, CoordTexts& out) {
    UsualTextWords words;
    if (!scan_full_width_words(line, words)) {
        return false;
    }
    // Each text buffer takes one word; a longitude's terminating zero follows it.
    store_word(out.latitude1, words.words[0]);
    store_word(out.longitude1, words.words[1]);
    out.longitude1[longitude_chars] = '\0';
    store_word(out.latitude2, words.words[2]);
    store_word(out.longitude2, words.words[3]);
    out.longitude2[longitude_chars] = '\0';
    return true;
}

namespace {

// The blanks, the zero bytes and the newlines among the mask_chunk bytes at text, a bit a byte
// (the zero bytes' exact up to the first, the newlines' too). With the instructions every x86-64
// has, 16 bytes at a time; elsewhere a word's.
struct ChunkMasks {
    std::uint64_t blanks;
    std::uint64_t zeros;
    std::uint64_t newlines;
};
#if defined(__SSE2__)
constexpr std::size_t mask_chunk = 16;
inline ChunkMasks chunk_masks(const char* text) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
    // A tab to a carriage return: the five lowest signed bytes after adding 0x77 (a tab to 0x80).
    const __m128i from_tab = _mm_add_epi8(bytes, _mm_set1_epi8(0x77));
    const __m128i tab_to_cr = _mm_cmplt_epi8(from_tab, _mm_set1_epi8(-0x80 + 5));
    const __m128i spaces = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(0x20));
    const auto bits = [](__m128i flags) {
        return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(flags)));
    };
    return {bits(_mm_or_si128(tab_to_cr, spaces)), bits(_mm_cmpeq_epi8(bytes, _mm_setzero_si128())),
            bits(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')))};
}
#else
// The top bit of each byte of word that is a blank: 0x09 to 0x0D or 0x20, of the bytes below
// 0x80 (those above are token characters).
constexpr std::uint64_t blank_flags(std::uint64_t word) {
    constexpr std::uint64_t ones = 0x0101010101010101;
    const std::uint64_t low = word & ~byte_high_bits;
    // No byte carries into the next: each sum stays below 0x100.
    const std::uint64_t from_tab = (low + 0x77 * ones) & byte_high_bits;
    const std::uint64_t from_cr_on = (low + 0x72 * ones) & byte_high_bits;
    const std::uint64_t spaces = ~((low ^ (0x20 * ones)) + 0x7F * ones) & byte_high_bits;
    return ((from_tab & ~from_cr_on) | spaces) & ~word;
}

// One bit a byte for the top bits of flags: byte i's at bit i.
constexpr std::uint64_t packed_flags(std::uint64_t flags) {
    return ((flags >> 7) * 0x0102040810204080) >> 56;
}

constexpr std::size_t mask_chunk = sizeof(std::uint64_t);
inline ChunkMasks chunk_masks(const char* text) {
    const std::uint64_t word = load_word(text);
    return {packed_flags(blank_flags(word)), packed_flags(zero_byte_flags(word)),
            packed_flags(zero_byte_flags(word ^ 0x0A0A0A0A0A0A0A0A))};
}
#endif

// The scan a character at a time, up to the line's end or its first zero byte.
int scan_tokens_slowly(const char* line, std::size_t length, CoordTexts& texts) {
    const char* const end = line + length;
    const auto class_at = [end](const char* at) { return at < end ? class_of(*at) : end_char; };
    int stored = 0;
    for (const CoordSlot& slot : coord_slots) {
        char* const buffer = slot_text(texts, slot);
        CharClass next;
        while ((next = class_at(line)) == blank_char) {
            ++line;
        }
        if (next == end_char) {
            break;
        }
        std::size_t length_stored = 0;
        do {
            buffer[length_stored++] = *line++;
        } while (length_stored < slot.text_chars && class_at(line) == token_char);
        buffer[length_stored] = '\0';
        ++stored;
    }
    return stored;
}

constexpr std::size_t mask_bits = 64;

// The blanks and the zero bytes of a line's first bytes, a bit a byte (the zero bytes' exact up
// to the first).
struct LineMasks {
    std::uint64_t blanks = 0;
    std::uint64_t zeros = 0;
    std::uint64_t newlines = 0; // exact up to the first
};

// Adds those of the chunks of line from byte first up to byte last to masks.
inline void add_chunk_masks(const char* line, std::size_t first, std::size_t last,
                            LineMasks& masks) {
    for (std::size_t at = first; at < last; at += mask_chunk) {
        const ChunkMasks chunk = chunk_masks(line + at);
        masks.blanks |= chunk.blanks << at;
        masks.zeros |= chunk.zeros << at;
        masks.newlines |= chunk.newlines << at;
    }
}

// The first n bytes of a word, for n from 0 to 8.
constexpr std::array<std::uint64_t, 9> first_bytes = [] {
    std::array<std::uint64_t, 9> masks{};
    for (std::size_t n = 1; n < masks.size(); ++n) {
        masks[n] = ~std::uint64_t{0} >> (64 - 8 * n);
    }
    return masks;
}();

// Stores a token of chars characters at line + start into buffer, as one word where its eight
// bytes are the line's own, as scan_full_widths stores its texts.
template <std::size_t text_chars>
void store_token(const char* line, std::size_t start, std::size_t chars, char* buffer) {
    // The token's bytes and zeros behind them: a latitude's terminating zero among them.
    store_word(buffer, load_word(line + start) & first_bytes[chars]);
    if constexpr (text_chars == longitude_chars) {
        buffer[longitude_chars] = '\0';
    }
}

// The last of the bytes the masks cover: where a line that runs on past them ends for the masks,
// which then know only the tokens that end before it.
constexpr std::uint64_t last_bit = std::uint64_t{1} << (mask_bits - 1);

// The tokens a token at a time, for a line where a run is longer than its token: the rest of
// it is the next token. ends holds the last bit, and every bit from the line's end on; open
// where the line runs on past the 64 bytes: then -1 unless four tokens end before the last
// byte, and the scan a character at a time, which then finds each token this one stored and
// stores it over, stores them all.
[[gnu::always_inline]] inline int scan_runs_split(const char* line, std::uint64_t blanks,
                                                  std::uint64_t ends, bool open,
                                                  CoordTexts& texts) {
    const std::uint64_t stops = blanks | ends;
    // The bytes behind a line's end may be blanks too (the next line's, where the line lies
    // in the reader's block): a token starts at the first byte that is no blank or at the end,
    // so it starts within the 64 bytes, and so does the place after it.
    const std::uint64_t token_or_end = ~blanks | ends;
    const auto from = [](std::size_t place) {
        return place < mask_bits ? ~std::uint64_t{0} << place : 0;
    };
    std::size_t place = 0;
    // Stores the next token into buffer; false at the end of the line.
    const auto token = [&]<std::size_t text_chars>(char* buffer) {
        const auto start = static_cast<std::size_t>(std::countr_zero(token_or_end & from(place)));
        if (((ends >> start) & 1) != 0) {
            return false;
        }
        const auto stop = static_cast<std::size_t>(std::countr_zero(stops & from(start + 1)));
        const std::size_t chars = std::min(stop - start, text_chars);
        store_token<text_chars>(line, start, chars, buffer);
        place = start + chars;
        return true;
    };
    int stored = 0;
    if (token.template operator()<latitude_chars>(texts.latitude1)) {
        ++stored;
        if (token.template operator()<longitude_chars>(texts.longitude1)) {
            ++stored;
            if (token.template operator()<latitude_chars>(texts.latitude2)) {
                ++stored;
                stored += token.template operator()<longitude_chars>(texts.longitude2) ? 1 : 0;
            }
        }
    }
    // A token that reaches the last byte may run on past it.
    if (open && (stored < 4 || place >= mask_bits - 1)) [[unlikely]] {
        return -1;
    }
    return stored;
}

// The place and length of each of the first four runs of token characters from the masks of
// the line's first 64 bytes, with a few bit operations: blanks, and zeros, its zero bytes
// (exact up to the first) and every byte from its length on. A line of odd blanks costs no
// branch for each of its characters. Returns -1 where the line runs on past the 64 bytes and
// its four tokens do not all end before the last of them: nothing stored, or (a run longer
// than its token) what the scan a character at a time stores over.
[[gnu::always_inline]] inline int scan_from_masks(const char* line, std::uint64_t blanks,
                                                  std::uint64_t zeros, CoordTexts& texts) {
    // Every byte from the first zero one on ends the line; the bytes behind it may be anything.
    // A line that runs on past the 64 bytes ends at the last one for the masks: what they give
    // holds where its four tokens end before it (most long lines of a file are pairs too).
    const bool open = zeros == 0;
    const std::uint64_t ends = ~((zeros & (~zeros + 1)) - 1) | last_bit;
    const std::uint64_t stops = blanks | ends;
    // The first character of each run of token characters, and the stop behind each run: every
    // run has one, as the end is among the 64 bytes.
    std::uint64_t run_starts = ~stops & ((stops << 1) | 1);
    std::uint64_t run_stops = stops & (~stops << 1);
    std::size_t starts[4];
    std::size_t lengths[4];
    // The last byte always ends the line, so no run starts there: a run that is not there
    // starts and stops at 63.
    for (std::size_t run = 0; run < 4; ++run) {
        starts[run] = static_cast<unsigned>(std::countr_zero(run_starts | last_bit));
        lengths[run] = static_cast<unsigned>(std::countr_zero(run_stops | last_bit)) - starts[run];
        run_starts &= run_starts - 1;
        run_stops &= run_stops - 1;
    }
    if (((lengths[0] > latitude_chars) | (lengths[1] > longitude_chars) |
         (lengths[2] > latitude_chars) | (lengths[3] > longitude_chars)) != 0) {
        return scan_runs_split(line, blanks, ends, open, texts);
    }
    // Each token one whole run.
    const int stored = (starts[0] < mask_bits - 1) + (starts[1] < mask_bits - 1) +
                       (starts[2] < mask_bits - 1) + (starts[3] < mask_bits - 1);
    // A run that stops at the last byte may run on past it.
    if (open && (stored < 4 || starts[3] + lengths[3] >= mask_bits - 1)) [[unlikely]] {
        return -1;
    }
    switch (stored) {
    case 4:
        store_token<longitude_chars>(line, starts[3], lengths[3], texts.longitude2);
        [[fallthrough]];
    case 3:
        store_token<latitude_chars>(line, starts[2], lengths[2], texts.latitude2);
        [[fallthrough]];
    case 2:
        store_token<longitude_chars>(line, starts[1], lengths[1], texts.longitude1);
        [[fallthrough]];
    case 1:
        store_token<latitude_chars>(line, starts[0], lengths[0], texts.latitude1);
        [[fallthrough]];
    default:
        return stored;
    }
}

// The masks of a line of length characters, for scan_from_masks.
int scan_masked(const char* line, std::size_t length, CoordTexts& texts) {
    LineMasks masks;
    // The bytes from the line's length on, which end it as a zero byte does.
    const std::uint64_t past_end = length < mask_bits ? ~std::uint64_t{0} << length : 0;
    // Nearly every line ends within its first 48 bytes: the last chunks only for the others.
    constexpr std::size_t most_bits = 48;
    constexpr std::uint64_t most_mask = (std::uint64_t{1} << most_bits) - 1;
    add_chunk_masks(line, 0, most_bits, masks);
    if (((masks.zeros | past_end) & most_mask) == 0) [[unlikely]] {
        add_chunk_masks(line, most_bits, mask_bits, masks);
    }
    return scan_from_masks(line, masks.blanks, masks.zeros | past_end, texts);
}

} // namespace

int scan_piece_tokens(const char* text, std::size_t size, CoordTexts& texts, std::size_t& bytes) {
    static_assert(scanned_piece_bytes == mask_bits - 1 && mask_bits <= scan_buffer_bytes);
    LineMasks masks;
    add_chunk_masks(text, 0, mask_bits, masks);
    // The piece ends at its newline, which must be among the bytes there and leave the last
    // of the 64 to end the line for the masks.
    const auto newline = static_cast<std::size_t>(std::countr_zero(masks.newlines | last_bit));
    if (newline >= std::min(size, mask_bits - 1)) {
        return -1;
    }
    bytes = newline + 1;
    return scan_from_masks(text, masks.blanks, masks.zeros | ~std::uint64_t{0} << bytes, texts);
}

int scan_tokens(const char* line, std::size_t length, CoordTexts& texts) {
    // A short line's few characters cost less than the masks: a file of short lines takes
    // nearly half as long again through them.
    constexpr std::size_t shortest_masked = 16;
    if (length >= shortest_masked) {
        if (const int stored = scan_masked(line, length, texts); stored >= 0) {
            return stored;
        }
    }
    return scan_tokens_slowly(line, length, texts);
}

int scan_pair_line(const char* line, std::size_t length, CoordTexts& texts) {
    if (length >= full_width_line && scan_full_widths(line, texts)) {
        return 4;
    }
    return scan_tokens(line, length, texts);
}

} // namespace tarvek
