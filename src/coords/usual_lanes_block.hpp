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
#include <type_traits>

#if TARVEK_X86_VECTORS

namespace tarvek {
namespace {

// The bounds of the degrees in arc-seconds: a sum of arc-seconds divided by 3600 is at most 90
// (180) exactly when the sum is at most 324000 (648000).
constexpr std::uint64_t latitude_seconds = 90 * 3600;
constexpr std::uint64_t longitude_seconds = 180 * 3600;
// A letter's case bit: the upper-case letter is the lower-case one without it.
constexpr std::uint64_t case_bit = 0x20;

// word_arc_seconds of a word of slot c, in the kernel's words. The reading is bound by the
// vector units, not by its two divisions, and the kernels have no quick multiplication of
// 64-bit lanes (AVX2 none at all): g++ forms each product by a constant from shifts and
// additions. The digits' weights go in two multiply-adds instead: bytes times signed bytes into
// 16-bit sums of pairs, those times 16-bit weights into 32-bit sums of pairs, whose two halves
// make the total. Where every byte the total takes is a digit no sum overflows (the largest,
// 990 * 3600 + 63 * 600 in a longitude's first half, is below 2^31); elsewhere the lane is not
// read the quick way. ReadUsualLanes.EveryDigitWord tries every word of digits of either slot.
// Per lane, from the first byte: a latitude's DD MM SS as 10 1 10 1 10 1 and then 3600 60 1; a
// longitude's DDD MM SS as 100 10 6 1 6 1 1 and then 3600 600 10 1.
template <bool latitude>
constexpr long long byte_weights = latitude ? 0x0000010A010A010A : 0x0001010601060A64;
template <bool latitude>
constexpr long long pair_weights = latitude ? 0x00000001003C0E10 : 0x0001000A02580E10;

// The total of a 32-bit sum in each half of a lane.
template <typename Words> [[gnu::always_inline]] inline Words sum_of_halves(Words halves) {
    return ((halves << 32) + halves) >> 32;
}

// The weighed digits of words less '0' in each byte.
template <bool latitude> [[gnu::always_inline]] inline __m256i weighed_digits(__m256i digits) {
    const __m256i pairs = _mm256_maddubs_epi16(digits, _mm256_set1_epi64x(byte_weights<latitude>));
    return _mm256_madd_epi16(pairs, _mm256_set1_epi64x(pair_weights<latitude>));
}

template <typename Math, std::size_t c>
[[gnu::always_inline]] inline typename Math::words lane_arc_seconds(typename Math::words word) {
    using Words = typename Math::words;
    constexpr bool latitude = coord_slots[c].degree_digits == 2;
    const Words digits = word - 0x3030303030303030;
    if constexpr (std::is_same_v<Math, Avx2Math>) {
        return sum_of_halves((Words)weighed_digits<latitude>((__m256i)digits));
    } else if constexpr (std::is_same_v<Math, Avx2x8Math>) {
        // The AVX-512 kernel's instructions on each half of four lanes.
        __m256i halves[2];
        std::memcpy(halves, &digits, sizeof halves);
        halves[0] = weighed_digits<latitude>(halves[0]);
        halves[1] = weighed_digits<latitude>(halves[1]);
        Words sums;
        std::memcpy(&sums, halves, sizeof sums);
        return sum_of_halves(sums);
    } else {
        const __m512i pairs =
            _mm512_maddubs_epi16((__m512i)digits, _mm512_set1_epi64(byte_weights<latitude>));
        return sum_of_halves(
            (Words)_mm512_madd_epi16(pairs, _mm512_set1_epi64(pair_weights<latitude>)));
    }
}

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
    const Words seconds = lane_arc_seconds<Math, c>(word);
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
