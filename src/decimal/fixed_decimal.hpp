// Fixed-point text with one decimal, as printf's "%*.1f" writes a double.
#pragma once

#include "base/words.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tarvek {

// The longest text put_fixed1 can write for any double: the 309 integer digits of the
// largest finite value, a sign, the point and the decimal. A wider field is padded to width.
constexpr std::size_t fixed1_max_chars = 312;

// "00", "01", ... "99": the two digits of each number below 100, for writing two at a time.
constexpr std::array<char, 200> digit_pairs = [] {
    std::array<char, 200> pairs{};
    for (std::size_t i = 0; i < 100; ++i) {
        pairs[2 * i] = static_cast<char>('0' + i / 10);
        pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

namespace fixed1_detail {

// Any value in any field, exactly.
char* put_any_field(char* out, double value, int width);

// The eight decimal digits of n < 10^8 as ASCII bytes in the memory order of a word, the
// highest digit first (lowest byte), computed in the lanes of one register: the halves of
// four digits, then pairs, then digits, each split by a multiplication that divides exactly
// in its range (10486 / 2^20 for 100 below 10^4, 103 / 2^10 for 10 below 100).
inline std::uint64_t digit_bytes(std::uint32_t n) {
    std::uint64_t x = (n / 10000) | (std::uint64_t{n % 10000} << 32);
    std::uint64_t q = ((x * 10486) >> 20) & 0x0000007F0000007F;
    x = q | ((x - q * 100) << 16);
    q = ((x * 103) >> 10) & 0x000F000F000F000F;
    x = q | ((x - q * 10) << 8);
    return x | 0x3030303030303030;
}

// The field of 8 columns for fewer than 10^7 tenths, "dddddd.d" with the zeros before the
// first digit shown blank, as one word, first byte lowest.
inline std::uint64_t short_field_word(std::uint32_t tenths) {
    const std::uint64_t digits = digit_bytes(tenths);
    // The six digits of the whole number (the first of eight is 0), the point, the tenth.
    std::uint64_t field = ((digits >> 8) & 0x0000FFFFFFFFFFFF) | (std::uint64_t{'.'} << 48) |
                          (digits & 0xFF00000000000000);
    // Digits shown before the point: whole numbers from 10, 100, ... up show one more.
    const int shown = 1 + (tenths >= 100 ? 1 : 0) + (tenths >= 1000 ? 1 : 0) +
                      (tenths >= 10000 ? 1 : 0) + (tenths >= 100000 ? 1 : 0) +
                      (tenths >= 1000000 ? 1 : 0);
    // Blank the zeros before the first digit shown ('0' ^ 0x10 is ' ').
    const std::uint64_t blanks = (std::uint64_t{1} << (8 * (6 - shown))) - 1;
    return field ^ (blanks & 0x1010101010101010);
}

// Digits of the short fields, built at compile time in fixed_decimal.cpp.
extern const std::array<std::uint32_t, 1000> high_digit_words;
extern const std::array<std::uint64_t, 10000> trailing_digits;

// A field of at most 8 columns for fewer than 10^7 tenths: "dddddd.d" built in a register from
// the digit tables, leading zeros blank, and stored as one word of 8 bytes, first byte lowest.
// (short_field_word makes the same field without tables, for the batches' vectors.)
inline char* put_short_field(char* out, std::uint32_t tenths, int width) {
    const std::uint32_t high = tenths / 10000;
    const std::uint32_t low = tenths % 10000;
    std::uint64_t field = trailing_digits[low] << 24;
    int length;
    if (high != 0) {
        const std::uint32_t leading = high_digit_words[high];
        field |= leading & 0xFFFFFF;
        length = 5 + static_cast<int>(leading >> 24);
    } else {
        // Below 1000.0: blank the zeros before the units digit ('0' ^ 0x10 is ' ').
        const std::uint64_t thousands_zero = low < 1000 ? 1 : 0;
        const std::uint64_t hundreds_zero = low < 100 ? 1 : 0;
        field ^= (thousands_zero << 28) | (hundreds_zero << 36);
        field |= 0x202020;
        length = 5 - static_cast<int>(thousands_zero + hundreds_zero);
    }
    const int size = std::max(length, width);
    field >>= 8 * (8 - size);
    store_word(out, field);
    return out + size;
}

} // namespace fixed1_detail

// Writes value as std::snprintf with "%*.1f" and width writes it: rounded once from the exact
// binary value, ties to even, negative zero as "-0.0", padded on the left with blanks to width
// and wider when it must be. No terminating zero; returns the end. The room needed is the
// larger of width and fixed1_max_chars. Inline: a result line has four fields, and their work
// overlaps when the compiler sees them together.
inline char* put_fixed1(char* out, double value, int width) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    // Non-negative (negative zero excluded) and short: at most "999999.0", below 10^7 tenths.
    if ((bits >> 63) == 0 && value < 999999.0 && width <= 8) {
        // Rounding is monotonic and every half-integer below 2^52 is a double, so the rounded
        // product lies on the same side of each half-integer as the exact one, or on it. Off
        // it, both round to the same tenths; on it, the exact path decides.
        const double scaled = value * 10;
        const auto whole = static_cast<std::uint32_t>(scaled);
        const double fraction = scaled - whole; // exact
        if (fraction != 0.5) {
            return fixed1_detail::put_short_field(out, whole + (fraction > 0.5 ? 1 : 0), width);
        }
    }
    return fixed1_detail::put_any_field(out, value, width);
}

} // namespace tarvek
