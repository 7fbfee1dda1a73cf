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

// The bounds of the degrees in arc-seconds: a sum of arc-seconds divided by 3600 is at most 90
// (180) exactly when the sum is at most 324000 (648000).
constexpr std::uint64_t latitude_seconds = 90 * 3600;
constexpr std::uint64_t longitude_seconds = 180 * 3600;
// A letter's case bit: the upper-case letter is the lower-case one without it.
constexpr std::uint64_t case_bit = 0x20;

// Slot c of the lanes from first: its radians and folded words into out; quick keeps only the
// lanes the slot reads the quick way. The slot is a constant, read from the table when the
// kernel is compiled.
template <typename Math, std::size_t c>
[[gnu::always_inline]] inline void read_slot_lanes(const UsualTextLanes& in, std::size_t first,
                                                   UsualLaneReadings& out,
                                                   typename Math::masks& quick) {
    using Doubles = typename Math::doubles;
    using Masks = typename Math::masks;
    using Words = typename Math::words;
    constexpr bool latitude = coord_slots[c].degree_digits == 2;
    Words word;
    std::memcpy(&word, in.words[c] + first, sizeof word);
    // The letter is the byte after the digits; a latitude's word ends in its zero byte.
    constexpr int letter_byte = latitude ? 6 : 7;
    const Words letter = word_byte(word, letter_byte);
    const Words upper = letter & ~case_bit;
    const Masks positive = upper == (latitude ? 'N' : 'E');
    const Masks negative = upper == (latitude ? 'S' : 'W');
    const Words flags = non_digit_word_flags<letter_byte>(word);
    const Words seconds = word_arc_seconds<coord_slots[c].degree_digits>(word);
    quick &= (flags == 0) & (positive | negative) &
             (seconds <= (latitude ? latitude_seconds : longitude_seconds));
    if constexpr (latitude) {
        quick &= (word >> 56) == 0;
    }
    const Words folded = word & ~(case_bit << (8 * letter_byte));
    // Below 2^52 a word's bits ORed into those of 2^52 are the double 2^52 + word.
    const Doubles exact = (Doubles)(seconds | 0x4330000000000000) - 0x1p52;
    // 1.0, with the sign bit where the letter is S or W.
    const Doubles sign = (Doubles)(((Words)negative & 0x8000000000000000) | 0x3FF0000000000000);
    const Doubles radians = arc_seconds_radians(exact, sign);
    std::memcpy(out.radians[c] + first, &radians, sizeof radians);
    std::memcpy(out.folded[c] + first, &folded, sizeof folded);
}

template <typename Math>
void read_lanes(const UsualTextLanes& in, std::size_t count, UsualLaneReadings& out) {
    using Masks = typename Math::masks;
    using Words = typename Math::words;
    static_assert(coord_slots.size() == 4);
    for (std::size_t first = 0; first < count; first += Math::lanes) {
        Words ends;
        std::memcpy(&ends, in.ends + first, sizeof ends);
        Masks quick = ends == 0;
        read_slot_lanes<Math, 0>(in, first, out, quick);
        read_slot_lanes<Math, 1>(in, first, out, quick);
        read_slot_lanes<Math, 2>(in, first, out, quick);
        read_slot_lanes<Math, 3>(in, first, out, quick);
        std::memcpy(out.quick + first, &quick, sizeof quick);
    }
}

} // namespace
} // namespace tarvek

#endif
