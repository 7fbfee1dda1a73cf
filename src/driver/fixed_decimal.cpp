#include "driver/fixed_decimal.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace tarvek {
namespace {

constexpr int mantissa_bits = 52;
constexpr int exponent_bias = 1075; // the bias plus the mantissa bits: value = m * 2^(e - 1075)
constexpr std::uint64_t hidden_bit = std::uint64_t{1} << mantissa_bits;
static_assert(fixed1_max_chars >= 16);

// "00", "01", ... "99": two digits at a time.
constexpr std::array<char, 200> digit_pairs = [] {
    std::array<char, 200> pairs{};
    for (std::size_t i = 0; i < 100; ++i) {
        pairs[2 * i] = static_cast<char>('0' + i / 10);
        pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

// Blanks up to width, then the length bytes of text.
char* put_padded(char* out, const char* text, std::size_t length, int width) {
    for (auto n = static_cast<std::size_t>(width > 0 ? width : 0); n > length; --n) {
        *out++ = ' ';
    }
    std::memcpy(out, text, length);
    return out + length;
}

// Everything the exact integer path does not cover (2^53 and beyond, infinities, NaN).
char* put_by_printf(char* out, double value, int width) {
    char text[fixed1_max_chars + 1];
    const int length = std::snprintf(text, sizeof text, "%.1f", value);
    return put_padded(out, text, static_cast<std::size_t>(length > 0 ? length : 0), width);
}

// Writes tenths as digits, the point and the last digit, leftwards from end; returns the
// first character.
template <typename Unsigned> char* put_digits(char* end, Unsigned tenths) {
    char* digit = end;
    *--digit = static_cast<char>('0' + tenths % 10);
    *--digit = '.';
    Unsigned whole = tenths / 10;
    while (whole >= 100) {
        const Unsigned pair = whole % 100;
        whole /= 100;
        digit -= 2;
        std::memcpy(digit, digit_pairs.data() + 2 * pair, 2);
    }
    if (whole >= 10) {
        digit -= 2;
        std::memcpy(digit, digit_pairs.data() + 2 * whole, 2);
    } else {
        *--digit = static_cast<char>('0' + whole);
    }
    return digit;
}

// "0000", "0001", ... "9999" as four ASCII bytes in memory order of a little-endian word.
constexpr std::array<std::uint32_t, 10000> four_digits = [] {
    std::array<std::uint32_t, 10000> words{};
    for (std::uint32_t i = 0; i < 10000; ++i) {
        words[i] = (('0' + i / 1000) | ('0' + i / 100 % 10) << 8 | ('0' + i / 10 % 10) << 16 |
                    ('0' + i % 10) << 24);
    }
    return words;
}();

// Eight digits of a number below 10^8 as eight ASCII bytes in memory order.
std::uint64_t eight_digits(std::uint32_t n) {
    return four_digits[n / 10000] | std::uint64_t{four_digits[n % 10000]} << 32;
}

// A non-negative value of fewer than 10^7 tenths in a field of at most 8 columns: built as
// eight bytes in a register, "dddddd.d" with the leading zeros blank, then stored at once.
// Little-endian only; the caller's room of at least 16 bytes takes the whole word.
char* put_short_field(char* out, std::uint32_t tenths, int width) {
    const std::uint64_t digits = eight_digits(tenths);
    // The first of the eight digits is 0; the point goes before the last.
    std::uint64_t field = ((digits >> 8) & 0x0000FFFFFFFFFFFF) |
                          (std::uint64_t{'.'} << 48) | (digits & 0xFF00000000000000);
    // Leading zeros: the bytes before the first non-zero digit, the units digit at the latest.
    const std::uint64_t non_zero = (field ^ 0x3030303030303030) | 0xFFFFFF0000000000;
    const int leading_bits = std::countr_zero(non_zero) & ~7;
    field ^= ((std::uint64_t{1} << leading_bits) - 1) & 0x1010101010101010; // '0' to ' '
    const int size = std::max(8 - leading_bits / 8, width);
    field >>= 8 * (8 - size);
    std::memcpy(out, &field, sizeof field);
    return out + size;
}

// Ten times the exact value of m * 2^-shift, rounded to the nearest integer, ties to even.
// Below 2^53 ten times the mantissa fits in 57 bits; from a shift of 58 on, it stays under half.
std::uint64_t rounded_tenths(std::uint64_t mantissa, int shift) {
    const std::uint64_t scaled = mantissa * 10;
    if (shift == 0) {
        return scaled;
    }
    if (shift >= 58) {
        return 0;
    }
    std::uint64_t tenths = scaled >> shift;
    const std::uint64_t rest = scaled & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    if (rest > half || (rest == half && (tenths & 1) != 0)) {
        ++tenths;
    }
    return tenths;
}

// Everything but the short fields of put_short_field.
[[gnu::noinline]] char* put_any_field(char* out, double value, int width) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const auto biased_exponent = static_cast<int>((bits >> mantissa_bits) & 0x7ff);
    std::uint64_t mantissa = bits & (hidden_bit - 1);
    int exponent = 1 - exponent_bias; // subnormals
    if (biased_exponent != 0) {
        mantissa |= hidden_bit;
        exponent = biased_exponent - exponent_bias;
    }
    if (exponent > 0) {
        return put_by_printf(out, value, width);
    }
    char text[24];
    char* const end = text + sizeof text;
    char* first = put_digits(end, rounded_tenths(mantissa, -exponent));
    if ((bits >> 63) != 0) {
        *--first = '-';
    }
    return put_padded(out, first, static_cast<std::size_t>(end - first), width);
}

} // namespace

char* put_fixed1(char* out, double value, int width) {
    if constexpr (std::endian::native == std::endian::little) {
        std::uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        // Non-negative (negative zero excluded) and short: at most "999999.0", below 10^7 tenths.
        if ((bits >> 63) == 0 && value < 999999.0 && width <= 8) {
            // Below 2^20 the shift is at least 33; from 58 on the tenths are 0 (see rounded_tenths)
            // and a shift of 63 still gives that.
            const auto biased_exponent = static_cast<int>(bits >> mantissa_bits);
            const std::uint64_t mantissa =
                (bits & (hidden_bit - 1)) | (biased_exponent != 0 ? hidden_bit : 0);
            const int shift = std::min(exponent_bias - std::max(biased_exponent, 1), 63);
            // Ties to even in one step: the rest plus just under half carries exactly when it is
            // above half, or is half and the tenths are odd.
            const std::uint64_t scaled = mantissa * 10;
            const std::uint64_t odd = (scaled >> shift) & 1;
            const std::uint64_t tenths =
                (scaled + ((std::uint64_t{1} << (shift - 1)) - 1) + odd) >> shift;
            return put_short_field(out, static_cast<std::uint32_t>(tenths), width);
        }
    }
    return put_any_field(out, value, width);
}

} // namespace tarvek
