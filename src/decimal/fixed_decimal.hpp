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

// Whether floor(n * multiplier / 2^shift) is floor(n / divisor) for every n below limit, with
// every product n * multiplier below 2^bits. With multiplier * divisor = 2^shift + excess and
// n = q * divisor + r, n * multiplier / 2^shift = q + (r + n * excess / 2^shift) / divisor,
// which stays below q + 1 while n * excess < 2^shift, as r is at most divisor - 1.
constexpr bool quotient_by_product(std::uint64_t multiplier, int shift, std::uint64_t divisor,
                                   std::uint64_t limit, int bits) {
    const std::uint64_t power = std::uint64_t{1} << shift;
    const std::uint64_t most = bits == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1;
    if (limit == 0) {
        return true;
    }
    if (multiplier > ~std::uint64_t{0} / divisor || multiplier * divisor < power) {
        return false;
    }
    const std::uint64_t excess = multiplier * divisor - power;
    return (excess == 0 || limit - 1 <= (power - 1) / excess) && limit - 1 <= most / multiplier;
}

// The four decimal digits of x below 10^4 as four bytes of value 0 to 9 in the memory order
// of a 32-bit word, the highest first (lowest byte), in one word or in each 32-bit lane of a
// vector (always inline: a vector kernel's copy must stay in its file). The quotients by 10,
// 100 and 1000, each from x by a product and a shift, weigh each digit's place less ten times
// the next; mod 2^32 the sum is the digits' bytes.
inline constexpr std::uint32_t tens_multiplier = 6554;
inline constexpr std::uint32_t hundreds_multiplier = 10486;
inline constexpr std::uint32_t thousands_multiplier = 16778;
static_assert(quotient_by_product(tens_multiplier, 16, 10, 10000, 32));
static_assert(quotient_by_product(hundreds_multiplier, 20, 100, 10000, 32));
static_assert(quotient_by_product(thousands_multiplier, 24, 1000, 10000, 32));
template <typename Lanes> [[gnu::always_inline]] inline Lanes four_digits(Lanes x) {
    const Lanes tens = (x * tens_multiplier) >> 16;
    const Lanes hundreds = (x * hundreds_multiplier) >> 20;
    const Lanes thousands = (x * thousands_multiplier) >> 24;
    return (x << 24) + tens * (0x10000u - 0xA000000u) + hundreds * (0x100u - 0xA0000u) +
           thousands * (1u - 0xA00u);
}

// The eight decimal digits of n below 10^8 as digit values in the memory order of a word,
// the highest first (lowest byte).
inline std::uint64_t digit_values(std::uint32_t n) {
    return four_digits<std::uint32_t>(n / 10000) |
           std::uint64_t{four_digits<std::uint32_t>(n % 10000)} << 32;
}

// The bytes of digit_values' digits before the first one shown in a short field, 0x10 each
// (and 0 elsewhere), where the units (byte 6) always show: a bit set there stops the run of
// zero bytes, and the bits below the lowest bit set cover whole bytes only below the first
// digit that is not zero, whose lowest bit is one of its four.
template <typename Word> [[gnu::always_inline]] inline Word leading_zero_marks(Word digits) {
    const Word stop = digits | (std::uint64_t{1} << 48);
    return ~stop & (stop - 1) & 0x1010101010101010;
}

// The field of 8 columns for fewer than 10^7 tenths, "dddddd.d" with the zeros before the
// first digit shown blank, as one word, first byte lowest.
inline std::uint64_t short_field_word(std::uint32_t tenths) {
    std::uint64_t digits = digit_values(tenths);
    // The first of eight digits is 0 below 10^7.
    digits |= leading_zero_marks(digits);
    // The six digits of the whole number, the point, the tenth; a marked zero becomes a blank
    // ('0' ^ 0x10 is ' ').
    return (((digits >> 8) & 0x0000FFFFFFFFFFFF) | (digits & 0xFF00000000000000)) ^
           0x302E303030303030;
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
