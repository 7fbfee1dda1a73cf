#include "decimal/fixed_decimal.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace tarvek {
namespace {

// The fields of a double: value = mantissa * 2^(exponent - 1075), the hidden bit set above
// subnormals.
constexpr int mantissa_bits = 52;
constexpr int exponent_bias = 1075;
constexpr std::uint64_t hidden_bit = std::uint64_t{1} << mantissa_bits;
static_assert(fixed1_max_chars >= 16);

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

} // namespace

namespace fixed1_detail {

// The first three of the seven digits of a short field, as three ASCII bytes in the memory
// order of a word (first byte lowest), leading zeros blank; the fourth byte holds how many digits
// are shown.
constexpr std::array<std::uint32_t, 1000> high_digit_words = [] {
    std::array<std::uint32_t, 1000> words{};
    for (std::uint32_t i = 0; i < 1000; ++i) {
        const std::uint32_t shown = i >= 100 ? 3 : i >= 10 ? 2 : i >= 1 ? 1 : 0;
        std::uint32_t word = shown << 24;
        for (std::uint32_t k = 0, digits = i; k < 3; ++k, digits /= 10) {
            word |= (k < shown ? '0' + digits % 10 : ' ') << (8 * (2 - k));
        }
        words[i] = word;
    }
    return words;
}();

// The last four digits of a short field with the point before the last: "ddd.d" as five ASCII
// bytes in the order of a word, first byte lowest.
constexpr std::array<std::uint64_t, 10000> trailing_digits = [] {
    std::array<std::uint64_t, 10000> words{};
    for (std::uint32_t i = 0; i < 10000; ++i) {
        const char text[5] = {
            static_cast<char>('0' + i / 1000), static_cast<char>('0' + i / 100 % 10),
            static_cast<char>('0' + i / 10 % 10), '.', static_cast<char>('0' + i % 10)};
        std::uint64_t word = 0;
        for (int k = 0; k < 5; ++k) {
            word |= std::uint64_t{static_cast<unsigned char>(text[k])} << (8 * k);
        }
        words[i] = word;
    }
    return words;
}();

char* put_any_field(char* out, double value, int width) {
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

} // namespace fixed1_detail
} // namespace tarvek
