// The body of usual_fields in vector kernels, written once for vectors of any width. A
// kernel's file includes it and is compiled for that kernel's instructions.
#pragma once

#include "decimal/fixed_decimal.hpp"
#include "geo/geo.hpp"
#include "geo/vector_math.hpp"
#include "line/result_line.hpp"
#include "line/usual_fields.hpp"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if TARVEK_X86_VECTORS

namespace tarvek {
namespace {

// n / 10^4 for n below 10^7 (tenths below 999999.0) in the low half of each 64-bit lane, as
// the product of the low halves and a shift.
constexpr std::uint64_t ten_thousands_multiplier = 109951163;
static_assert(fixed1_detail::quotient_by_product(ten_thousands_multiplier, 40, 10000, 10000000,
                                                 64));

// Adding 2^52 to a double from 0 below 2^51 rounds it to a whole number: the doubles from
// 2^52 up to 2^53 are the whole numbers, so the sum is the one nearest (ties to even), and
// its bits are 2^52's and the number's. The scalar way's whole number and its fraction above a
// half give the same; the edges, in double arithmetic as the kernels do it.
constexpr double round_by_sum = 0x1p52;
constexpr std::int64_t round_by_sum_bits = std::bit_cast<std::int64_t>(round_by_sum);
// The bits of the least double a field of 8 columns does not take the quick way.
constexpr std::uint64_t short_bound_bits = std::bit_cast<std::uint64_t>(999999.0);
constexpr bool rounds_as_short_field(double scaled) {
    const auto whole = static_cast<std::int64_t>(scaled);
    const double fraction = scaled - static_cast<double>(whole);
    const double sum = scaled + round_by_sum;
    const double away = scaled - (sum - round_by_sum);
    return (fraction == 0.5) == (away == 0.5 || away == -0.5) &&
           (fraction == 0.5 ||
            std::bit_cast<std::int64_t>(sum) - std::bit_cast<std::int64_t>(round_by_sum) ==
                whole + (fraction > 0.5 ? 1 : 0));
}
static_assert(rounds_as_short_field(0.0) && rounds_as_short_field(0.5) &&
              rounds_as_short_field(1.5) && rounds_as_short_field(2.5) &&
              rounds_as_short_field(0x1.fffffffffffffp-2) &&
              rounds_as_short_field(0x1.0000000000001p-1) &&
              rounds_as_short_field(0x1.fffffffffffffp-1) && rounds_as_short_field(0x1p-1074) &&
              rounds_as_short_field(9999989.5) && rounds_as_short_field(9999989.499999998) &&
              rounds_as_short_field(9999989.500000002) && rounds_as_short_field(9999990.0) &&
              rounds_as_short_field(0x1.fffffffffffffp50));

// What a kernel's integers need beyond the lanes' arithmetic: the product of the low 32 bits
// of each 64-bit lane, each result's four 64-bit lanes as one AVX2 vector, and a bit of each
// lane's mask. Every CPU with AVX-512 has AVX2, which places the bytes.
template <typename Math> struct FieldLanes;

#if defined(__AVX512F__) && defined(__AVX512DQ__)
template <> struct FieldLanes<Avx512Math> {
    using words = Avx512Math::words;
    using halves = std::uint32_t __attribute__((vector_size(64)));
    static constexpr bool halves_of_four = false;
    // Without the second result, zeros in its lanes.
    [[gnu::always_inline]] static Avx512Math::doubles load(const PairResult* results, bool full) {
        if (full) [[likely]] {
            return (Avx512Math::doubles)_mm512_loadu_pd(results);
        }
        return (Avx512Math::doubles)_mm512_maskz_loadu_pd(0x0F, results);
    }
    [[gnu::always_inline]] static words low_product(words x, std::uint64_t m) {
        // The masked forms: g++ 12 warns of the unmasked ones' undefined source.
        return (words)_mm512_maskz_mul_epu32(0xFF, (__m512i)x,
                                             _mm512_set1_epi64(static_cast<long long>(m)));
    }
    [[gnu::always_inline]] static __m256i result(words x, std::size_t i) {
        return i == 0 ? (__m256i)__builtin_shufflevector(x, x, 0, 1, 2, 3)
                      : (__m256i)__builtin_shufflevector(x, x, 4, 5, 6, 7);
    }
    [[gnu::always_inline]] static unsigned lane_bits(Avx512Math::masks m) {
        return _mm512_movepi64_mask((__m512i)m);
    }
};
#endif

#if defined(__AVX2__)
template <> struct FieldLanes<Avx2Math> {
    using words = Avx2Math::words;
    using halves = std::uint32_t __attribute__((vector_size(32)));
    static constexpr bool halves_of_four = false;
    [[gnu::always_inline]] static Avx2Math::doubles load(const PairResult* results, bool) {
        return (Avx2Math::doubles)_mm256_loadu_pd(&results->miles);
    }
    [[gnu::always_inline]] static words low_product(words x, std::uint64_t m) {
        return (words)_mm256_mul_epu32((__m256i)x, _mm256_set1_epi64x(static_cast<long long>(m)));
    }
    [[gnu::always_inline]] static __m256i result(words x, std::size_t) { return (__m256i)x; }
    [[gnu::always_inline]] static unsigned lane_bits(Avx2Math::masks m) {
        return static_cast<unsigned>(_mm256_movemask_pd((__m256d)m));
    }
};

// Each half of four lanes as the AVX2 kernel's: g++ takes the masks of vectors of 64 bytes
// apart lane by lane in AVX2 instructions, and moves them through memory.
template <> struct FieldLanes<Avx2x8Math> { static constexpr bool halves_of_four = true; };
#endif

// The fields of one result from its four words of digit_values' digits, marked as
// short_field_word marks them: two 16-byte runs of each half of the line's 40 columns, which
// overlap, shuffled from the half's two words (a zero where the index has its top bit) and
// then turned into text as short_field_word does ('0' ^ digit, ' ' ^ mark, '.', blanks).
[[gnu::always_inline]] inline void put_result_fields(__m256i digits, char* out) {
    constexpr char z = -128;
    // Columns 0 to 15 of a half: two blanks, the first field, two blanks, the second's first
    // four digits; then columns 4 to 19.
    const __m256i first_at = _mm256_setr_epi8(z, z, 1, 2, 3, 4, 5, 6, z, 7, z, z, 9, 10, 11, 12, z,
                                              z, 1, 2, 3, 4, 5, 6, z, 7, z, z, 9, 10, 11, 12);
    const __m256i first_text = _mm256_setr_epi8(
        ' ', ' ', '0', '0', '0', '0', '0', '0', '.', '0', ' ', ' ', '0', '0', '0', '0', ' ', ' ',
        '0', '0', '0', '0', '0', '0', '.', '0', ' ', ' ', '0', '0', '0', '0');
    const __m256i last_at = _mm256_setr_epi8(3, 4, 5, 6, z, 7, z, z, 9, 10, 11, 12, 13, 14, z, 15,
                                             3, 4, 5, 6, z, 7, z, z, 9, 10, 11, 12, 13, 14, z, 15);
    const __m256i last_text = _mm256_setr_epi8(
        '0', '0', '0', '0', '.', '0', ' ', ' ', '0', '0', '0', '0', '0', '0', '.', '0', '0', '0',
        '0', '0', '.', '0', ' ', ' ', '0', '0', '0', '0', '0', '0', '.', '0');
    const __m256i first = _mm256_xor_si256(_mm256_shuffle_epi8(digits, first_at), first_text);
    const __m256i last = _mm256_xor_si256(_mm256_shuffle_epi8(digits, last_at), last_text);
    constexpr std::size_t half = 2 * usual_field_columns;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(first));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4), _mm256_castsi256_si128(last));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + half), _mm256_extracti128_si256(first, 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + half + 4), _mm256_extracti128_si256(last, 1));
}

// usual_fields_scalar on one vector of Math's lanes, a result's four fields in four lanes:
// short_field_tenths operation for operation, each test a mask, then the digits as
// short_field_word splits and marks them, in integers. Returns a bit a lane, set where its
// field is short. Where full is false, only the first result is read.
template <typename Math>
[[gnu::always_inline]] inline unsigned vector_fields(const PairResult* results, bool full,
                                                     UsualFields* fields) {
    using Doubles = typename Math::doubles;
    using Longs = typename Math::masks;
    using Words = typename Math::words;
    using Lanes = FieldLanes<Math>;
    if constexpr (Lanes::halves_of_four) {
        const unsigned low = vector_fields<Avx2Math>(results, true, fields);
        return full ? low | vector_fields<Avx2Math>(results + 1, true, fields + 1) << 4 : low;
    } else {
        const Doubles value = Lanes::load(results, full);
        // The course's field holds 5 columns: below 10^4 tenths, ten times the value below
        // 9999.5 (which is a tie).
        alignas(64) constexpr double limits[8] = {1e7, 1e7, 1e7, 9999.5, 1e7, 1e7, 1e7, 9999.5};
        Doubles limit;
        std::memcpy(&limit, limits, sizeof limit);
        // Not negative (negative zero neither) and below 999999.0, nor NaN: as unsigned
        // integers the bits of the doubles from +0.0 up keep their order, and a sign bit or a
        // NaN's exponent puts them above.
        const Longs small = (Longs)((Words)value < short_bound_bits);
        const Doubles scaled = (Doubles)((Longs)value & small) * 10;
        // short_field_tenths' whole number and one more where the fraction is above a half is
        // the whole number nearest scaled, which adding 2^52 rounds it to (round_by_sum).
        const Doubles sum = scaled + round_by_sum;
        const Longs tenths = (Longs)sum ^ round_by_sum_bits;
        // The fraction is a half where scaled lies a half from that whole number (exactly:
        // Sterbenz's lemma, as it is within a half, or scaled is below a half).
        const Longs tie = Math::fabs(scaled - (sum - round_by_sum)) == 0.5;
        const Longs good = small & ~tie & (scaled < limit);
        // tenths / 10^4 in the low half of each lane, the rest in the high half.
        const Words high = Lanes::low_product((Words)tenths, ten_thousands_multiplier) >> 40;
        const Words split = high | (((Words)tenths - Lanes::low_product(high, 10000)) << 32);
        // digit_values in 32-bit lanes.
        Words digits = (Words)fixed1_detail::four_digits((typename Lanes::halves)split);
        digits |= fixed1_detail::leading_zero_marks(digits);
        for (std::size_t i = 0; i < Math::lanes / 4; ++i) {
            put_result_fields(Lanes::result(digits, i), fields[i].bytes);
        }
        return Lanes::lane_bits(good);
    }
}

// usual_fields_scalar in Math's vectors, a vector's results after another.
template <typename Math>
void field_words_lanes(const PairResult* results, std::size_t count, UsualFields* fields,
                       bool* ready) {
    constexpr std::size_t per_vector = Math::lanes / 4;
    static_assert(sizeof(PairResult) == 4 * sizeof(double));
    for (std::size_t first = 0; first < count; first += per_vector) {
        // A vector past the last result leaves the lanes beyond it out.
        const bool full = first + per_vector <= count;
        const unsigned good_bits = vector_fields<Math>(results + first, full, fields + first);
        for (std::size_t i = 0; i < per_vector; ++i) {
            ready[first + i] = ((good_bits >> (4 * i)) & 0xF) == 0xF;
        }
    }
}

} // namespace
} // namespace tarvek

#endif
