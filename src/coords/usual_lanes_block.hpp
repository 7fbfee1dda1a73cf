// The body of read_usual_lanes in the vector kernels, written once for vectors of any width:
// read_usual_texts on each lane, operation for operation where it computes, each test a mask.
// A kernel's file includes it and is compiled for that kernel's instructions.
#pragma once

#include "coords/coords.hpp"
#include "coords/usual_lanes.hpp"
#include "coords/usual_words.hpp"
#include "geo/vector_math.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>

#if TARVEK_X86_VECTORS

namespace tarvek {
namespace {

template <typename Math>
void read_lanes(const UsualTextLanes& in, std::size_t count, UsualLaneReadings& out) {
    using Doubles = typename Math::doubles;
    using Masks = typename Math::masks;
    using Words = typename Math::words;
    constexpr std::size_t width = Math::lanes;
    // The bounds of the degrees in arc-seconds: a sum of arc-seconds divided by 3600 is at
    // most 90 (180) exactly when the sum is at most 324000 (648000).
    constexpr std::uint64_t latitude_seconds = 90 * 3600;
    constexpr std::uint64_t longitude_seconds = 180 * 3600;
    // A letter's case bit: the upper-case letter is the lower-case one without it.
    constexpr std::uint64_t case_bit = 0x20;
    for (std::size_t first = 0; first < count; first += width) {
        Words ends;
        std::memcpy(&ends, in.ends + first, sizeof ends);
        Masks quick = ends == 0;
        for (std::size_t c = 0; c < coord_slots.size(); ++c) {
            Words word;
            std::memcpy(&word, in.words[c] + first, sizeof word);
            const bool latitude = coord_slots[c].degree_digits == 2;
            // The letter is the byte after the digits; a latitude's word ends in its zero byte.
            const int letter_byte = latitude ? 6 : 7;
            const Words letter = (word >> (8 * letter_byte)) & 0xFF;
            const Words upper = letter & ~case_bit;
            const Masks positive = upper == (latitude ? 'N' : 'E');
            const Masks negative = upper == (latitude ? 'S' : 'W');
            const Words flags =
                latitude ? non_digit_word_flags<6>(word) : non_digit_word_flags<7>(word);
            const Words seconds = latitude ? word_arc_seconds<2>(word) : word_arc_seconds<3>(word);
            quick &= (flags == 0) & (positive | negative) &
                     (seconds <= (latitude ? latitude_seconds : longitude_seconds));
            if (latitude) {
                quick &= (word >> 56) == 0;
            }
            const Words folded = word & ~(case_bit << (8 * letter_byte));
            // Below 2^52 a word's bits ORed into those of 2^52 are the double 2^52 + word.
            const Doubles exact = (Doubles)(seconds | 0x4330000000000000) - 0x1p52;
            // 1.0, with the sign bit where the letter is S or W.
            const Doubles sign =
                (Doubles)(((Words)negative & 0x8000000000000000) | 0x3FF0000000000000);
            const Doubles radians = arc_seconds_radians(exact, sign);
            std::memcpy(out.radians[c] + first, &radians, sizeof radians);
            std::memcpy(out.folded[c] + first, &folded, sizeof folded);
        }
        std::memcpy(out.quick + first, &quick, sizeof quick);
    }
}

} // namespace
} // namespace tarvek

#endif
