// Splitting a line of the input file into the four coordinate texts.
#pragma once

#include "base/words.hpp"
#include "coords/coords.hpp"
#include "coords/usual_words.hpp"

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tarvek {

// Scans line as the format "%7s %8s %7s %8s" does into the texts latitude 1, longitude 1,
// latitude 2 and longitude 2: each token is the next run of non-blank characters, at most 7, 8, 7
// and 8 long, and the rest of a longer run becomes the next token. Returns the number stored, 0 to
// 4; the buffers after the last one stored keep their contents. The line is its length
// characters, or those before its first zero byte; scan_buffer_bytes from line on may be read
// whatever its length, and the bytes behind it may be anything but must be defined: a line is
// scanned where it lies, in the reader's block or a chunk's text. The reference build scans
// with sscanf itself (line_scan_sscanf.cpp).
int scan_pair_line(const char* line, std::size_t length, CoordTexts& texts);

// The bytes from the start of a line that scan_pair_line and scan_tokens read, at most: the scan
// of a line of odd blanks then looks at whole blocks of it with no test of its length.
constexpr std::size_t scan_buffer_bytes = 72;

// scan_pair_line without its quick way for the usual layout, for a line scan_full_widths has
// declined.
int scan_tokens(const char* line, std::size_t length, CoordTexts& texts);

// scan_tokens for the next piece of a reader's bytes, size of them at text as it read them,
// with no translation from text mode, where the piece's newline is among its first 63 bytes:
// then the piece is those bytes through the newline (set in bytes), whose tokens a carriage
// return before the newline leaves as they are, being a blank as the newline is. Returns -1,
// nothing stored, for a piece of any other length. Reads scan_buffer_bytes from text on.
int scan_piece_tokens(const char* text, std::size_t size, CoordTexts& texts, std::size_t& bytes);

// The most bytes of a piece scan_piece_tokens takes.
constexpr std::size_t scanned_piece_bytes = 63;

// The layout of nearly every line: four tokens of the full widths, one blank between them and
// the first 33 characters printable ASCII, which no sscanf blank can be. Stores the tokens and
// returns true, as scan_pair_line would store them, or returns false and stores nothing.
// Reads the first 33 characters of line, which must be there, and no more. The program's own
// scan (line_scan.cpp) has it; the reference build's has not.
bool scan_full_widths(const char* line, CoordTexts& out);

// The characters scan_full_widths reads.
constexpr std::size_t full_width_line_chars = 33;

// A usual line as the reader cuts it: its 33 characters and its newline. Its characters are
// printable, so none of them is a newline, a carriage return or a Ctrl-Z: these bytes are one
// piece where they lie, as every reader of lines cuts them.
constexpr std::size_t usual_line_bytes = full_width_line_chars + 1;

// Whether the first 32 characters of a line, as its first four words, miss the usual layout:
// seven and eight characters from '!' to 0x7F, one blank between them. Four words at a time.
[[gnu::always_inline]] inline bool usual_words_mismatch(const std::uint64_t (&words)[4]) {
    // The top bit of each byte of word + 0x5F: set from '!' (0x21) up, as long as no byte has
    // its own top bit set, and then no byte carries into the next.
    constexpr std::uint64_t from_bang = 0x5F5F5F5F5F5F5F5F;
    const auto printable = [](std::uint64_t word) { return (word + from_bang) & byte_high_bits; };
    constexpr std::uint64_t blank_first = byte_high_bits & ~std::uint64_t{0x80};
    constexpr std::uint64_t blank_last = byte_high_bits >> 8;
    // One branch for the whole test, its parts joined as bits: a line of odd blanks would
    // mispredict a branch for each part.
    return (((words[0] | words[1] | words[2] | words[3]) & byte_high_bits) |
            (printable(words[0]) ^ blank_last) | (printable(words[1]) ^ byte_high_bits) |
            (printable(words[2]) ^ blank_first) | (printable(words[3]) ^ blank_first) |
            ((words[0] >> 56) ^ ' ') | ((words[2] & 0xFF) ^ ' ') | ((words[3] & 0xFF) ^ ' ')) != 0;
}

#if defined(__SSE2__)
// usual_words_mismatch sixteen characters at a time, from where the line lies: each byte less
// the lowest its place takes ('!' for a token's, a blank for a blank's), saturated down by the
// most its place takes above that (up to 0x7F for a token's, nothing for a blank's), is zero
// exactly where the byte fits its place; a byte below the lowest wraps round above the most.
[[gnu::always_inline]] inline bool usual_chars_mismatch(const char* line) {
    constexpr char t = 0x21; // a token's lowest, and the room above it
    constexpr char r = 0x7F - 0x21;
    const __m128i lowest1 = _mm_setr_epi8(t, t, t, t, t, t, t, ' ', t, t, t, t, t, t, t, t);
    const __m128i room1 = _mm_setr_epi8(r, r, r, r, r, r, r, 0, r, r, r, r, r, r, r, r);
    const __m128i lowest2 = _mm_setr_epi8(' ', t, t, t, t, t, t, t, ' ', t, t, t, t, t, t, t);
    const __m128i room2 = _mm_setr_epi8(0, r, r, r, r, r, r, r, 0, r, r, r, r, r, r, r);
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line));
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + 16));
    const __m128i over = _mm_or_si128(_mm_subs_epu8(_mm_sub_epi8(first, lowest1), room1),
                                      _mm_subs_epu8(_mm_sub_epi8(second, lowest2), room2));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(over, _mm_setzero_si128())) != 0xFFFF;
}
#endif

// scan_full_widths into the words of the texts, straight from where the line lies.
[[gnu::always_inline]] inline bool scan_full_width_words(const char* line, UsualTextWords& out) {
    static_assert(full_width_line_chars == 33 && latitude_chars == 7 && longitude_chars == 8);
    const std::uint64_t words[4] = {load_word(line), load_word(line + 8), load_word(line + 16),
                                    load_word(line + 24)};
    const auto last = static_cast<unsigned char>(line[32]);
#if defined(__SSE2__)
    const bool first_mismatch = usual_chars_mismatch(line);
#else
    const bool first_mismatch = usual_words_mismatch(words);
#endif
    // The last character from '!' to 0x7F.
    if ((static_cast<unsigned>(first_mismatch) | static_cast<unsigned>(last - 0x21U >= 0x5FU)) !=
        0) {
        return false;
    }
    // A latitude's word ends in its zero; a longitude's zero follows its word.
    out.words[0] = words[0] & ~(std::uint64_t{0xFF} << 56);
    out.words[1] = words[1];
    out.words[2] = words[2] >> 8;
    out.words[3] = (words[3] >> 8) | (std::uint64_t{last} << 56);
    return true;
}

} // namespace tarvek
