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

// The first three of the seven digits of a short field, as three ASCII bytes in the memory
// order of a little-endian word, leading zeros blank; the fourth byte holds how many digits
// are shown.
constexpr std::array<std::uint32_t, 1000> leading_digits = [] {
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
// bytes in the memory order of a little-endian word.
constexpr std::array<std::uint64_t, 10000> trailing_digits = [] {
    std::array<std::uint64_t, 10000> words{};
    for (std::uint32_t i = 0; i < 10000; ++i) {
        const char text[5] = {static_cast<char>('0' + i / 1000), static_cast<char>('0' + i / 100 % 10),
                              static_cast<char>('0' + i / 10 % 10), '.',
                              static_cast<char>('0' + i % 10)};
        std::uint64_t word = 0;
        for (int k = 0; k < 5; ++k) {
            word |= std::uint64_t{static_cast<unsigned char>(text[k])} << (8 * k);
        }
        words[i] = word;
    }
    return words;
}();

// A non-negative value of fewer than 10^7 tenths in a field of at most 8 columns: built as
// eight bytes in a register, "dddddd.d" with the leading zeros blank, then stored at once.
// Little-endian only; the caller's room of at least 16 bytes takes the whole word.
char* put_short_field(char* out, std::uint32_t tenths, int width) {
    const std::uint32_t high = tenths / 10000;
    const std::uint32_t low = tenths % 10000;
    std::uint64_t field = trailing_digits[low] << 24;
    int length;
    if (high != 0) {
        const std::uint32_t leading = leading_digits[high];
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
            // Rounding is monotonic and every half-integer below 2^52 is a double, so the rounded
            // product lies on the same side of each half-integer as the exact one, or on it.
            // Off it, both round to the same tenths; on it, the exact product decides.
            const double scaled = value * 10;
            const auto whole = static_cast<std::uint32_t>(scaled);
            const double fraction = scaled - whole; // exact
            if (fraction != 0.5) {
                return put_short_field(out, whole + (fraction > 0.5 ? 1 : 0), width);
            }
            const auto biased_exponent = static_cast<int>(bits >> mantissa_bits);
            const std::uint64_t mantissa =
                (bits & (hidden_bit - 1)) | (biased_exponent != 0 ? hidden_bit : 0);
            const auto tenths = rounded_tenths(mantissa, exponent_bias - std::max(biased_exponent, 1));
            return put_short_field(out, static_cast<std::uint32_t>(tenths), width);
        }
    }
    return put_any_field(out, value, width);
}

} // namespace tarvek
