// The arithmetic of a usual coordinate text on its first eight bytes as one word (load_word),
// written once for a word and for a vector of words, so that the reading of one text and the
// kernels' reading of many share every term.
#pragma once

#include <cstdint>

namespace tarvek {

// The four texts of a line of the usual layout, in slot order, each as load_word gives its
// text buffer: a latitude's seven characters and its terminating zero, a longitude's eight,
// whose zero follows the word.
struct UsualTextWords {
    std::uint64_t words[4];
};

// Of the first n bytes of word, the top bit of each that is no decimal digit, and maybe of some
// after it: 0 when all n are digits. A byte's top bit is set in the word itself from 0x80, in
// word + 0x46 above '9' and in word - 0x30 below '0'. Carries and borrows only run upwards,
// from a byte already flagged, so the lowest byte that is no digit is always flagged.
template <int n, typename Word> [[gnu::always_inline]] inline Word non_digit_word_flags(Word word) {
    const Word flags =
        (word | (word + 0x4646464646464646) | (word - 0x3030303030303030)) & 0x8080808080808080;
    return flags & ((std::uint64_t{1} << (8 * n)) - 1);
}

// Byte byte of word.
template <typename Word> [[gnu::always_inline]] inline Word word_byte(Word word, int byte) {
    return (word >> (8 * byte)) & 0xFF;
}

// The arc-seconds of a word whose first degree_digits + 4 bytes are digits. Byte k of pairs is
// 10 * digit k + digit k + 1: no byte of a digit ever carries, and what lies behind the digits
// only disturbs the bytes above them.
template <int degree_digits, typename Word>
[[gnu::always_inline]] inline Word word_arc_seconds(Word word) {
    const Word digits = word - 0x3030303030303030;
    const Word pairs = digits * 10 + (digits >> 8);
    constexpr int first_pair = degree_digits - 2; // the last two degree digits
    Word degrees = word_byte(pairs, first_pair);
    if constexpr (degree_digits == 3) {
        degrees += (digits & 0xFF) * 100;
    }
    return degrees * 3600 + word_byte(pairs, first_pair + 2) * 60 +
           word_byte(pairs, first_pair + 4);
}

} // namespace tarvek
