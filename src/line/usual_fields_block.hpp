// The body of usual_fields in vector kernels, written once for vectors of any width. A
// kernel's file includes it and is compiled for that kernel's instructions.
#pragma once

#include "geo/vector_math.hpp"
#include "line/usual_fields.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>

#if TARVEK_X86_VECTORS

namespace tarvek {
namespace {

// short_field_tenths and short_field_word on the lanes of Math's vectors, operation for
// operation, each test a mask.
template <typename Math>
void field_words_lanes(const FieldValues& in, std::size_t count, UsualFields* fields, bool* ready) {
    using Doubles = typename Math::doubles;
    using Longs = typename Math::masks;
    constexpr std::size_t Width = Math::lanes;
    alignas(64) const double zeros[Width] = {};
    Doubles zero;
    std::memcpy(&zero, zeros, sizeof zero);
    constexpr std::int64_t one_bits = 0x3FF0000000000000;
    // The bits of a whole number below 2^52 from its double: 2^52 added, its bits are 2^52's
    // and the number's.
    const auto whole_bits = [](Doubles whole) {
        return (Longs)(whole + 0x1p52) ^ 0x4330000000000000;
    };
    for (std::size_t first = 0; first < count; first += Width) {
        Longs all_ready = zero == 0.0;
        alignas(64) std::int64_t words[4][Width];
        for (int f = 0; f < 4; ++f) {
            Doubles value;
            std::memcpy(&value, in.values[f] + first, sizeof value);
            // Not negative (negative zero neither) and below 999999.0; NaN fails.
            const Longs small = ((Longs)value >= 0) & (value < 999999.0);
            const Longs taken_bits = (Longs)(zero + value) & small;
            const Doubles scaled = (Doubles)taken_bits * 10;
            const Doubles whole = Math::trunc(scaled);
            const Doubles fraction = scaled - whole;
            // Whole numbers below 2^52 all the way: exact in doubles. Plus one where the
            // fraction is above a half (the bits of 1.0 where the mask is set, else 0.0).
            const Doubles tenths = whole + (Doubles)((fraction > 0.5) & one_bits);
            Longs good = small & (fraction != 0.5);
            if (f == 3) {
                good &= tenths < 10000.0;
            }
            all_ready &= good;
            // The digits of tenths in doubles, each quotient taken from tenths itself, so that
            // none waits for another: below 10^7, (tenths + 0.5) / 10^j lies at least
            // 0.5 / 10^7 from an integer, far beyond the rounding of the product by the double
            // nearest 10^-j, so truncation gives the exact quotient q_j (q_0 is tenths, q_7 is
            // 0), and each digit is q_j - 10 q_(j+1). The whole number's six digits go into one
            // double as bytes (each digit times a power of 256, a sum below 2^48: exact in any
            // order), the point and the tenth into the word after.
            const Doubles half_up = tenths + 0.5;
            const auto quotient = [&half_up](double scale) { return Math::trunc(half_up * scale); };
            const Doubles q1 = quotient(1e-1);
            const Doubles q2 = quotient(1e-2);
            const Doubles q3 = quotient(1e-3);
            const Doubles q4 = quotient(1e-4);
            const Doubles q5 = quotient(1e-5);
            const Doubles q6 = quotient(1e-6);
            const Doubles tenth_digit = tenths - q1 * 10;
            // Digit j of the whole number in byte 6 - j, the units in byte 5.
            const Doubles bytes = ((q1 - q2 * 10) * 0x1p40 + (q2 - q3 * 10) * 0x1p32) +
                                  ((q3 - q4 * 10) * 0x1p24 + (q4 - q5 * 10) * 0x1p16) +
                                  ((q5 - q6 * 10) * 0x1p8 + q6);
            Longs field = whole_bits(bytes) | (whole_bits(tenth_digit) << 56) |
                          (std::int64_t{'.'} << 48) | 0x3000303030303030;
            // Masks are -1 where true: shown counts up by subtracting them.
            const Longs shown = 1 - (tenths >= 100.0) - (tenths >= 1000.0) - (tenths >= 10000.0) -
                                (tenths >= 100000.0) - (tenths >= 1000000.0);
            const Longs blanks = (((Longs)(zero == 0.0) & 1) << (8 * (6 - shown))) - 1;
            field ^= blanks & 0x1010101010101010;
            std::memcpy(words[f], &field, sizeof field);
        }
        alignas(64) std::int64_t ready_lanes[Width];
        std::memcpy(ready_lanes, &all_ready, sizeof all_ready);
        for (std::size_t i = 0; i < Width && first + i < count; ++i) {
            for (int f = 0; f < 4; ++f) {
                fields[first + i].words[f] = static_cast<std::uint64_t>(words[f][i]);
            }
            ready[first + i] = ready_lanes[i] != 0;
        }
    }
}

} // namespace
} // namespace tarvek

#endif
