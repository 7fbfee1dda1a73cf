// The body of every vector kernel, written once for vectors of any width: the solution of a
// block of lanes, and the math library's functions applied to values for the tests. A kernel's
// file includes it and is compiled for that kernel's instructions: compiled for others, the
// compiler would split every vector operation into pieces before it could see the kernel's.
#pragma once

#include "geo/course_angles.hpp"
#include "geo/course_certificate.hpp"
#include "geo/fast_solution.hpp"
#include "geo/geo.hpp"
#include "geo/point_pair.hpp"
#include "geo/vector_math.hpp"
#include "geo/vector_solution.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>

#if TARVEK_X86_VECTORS

namespace tarvek {
namespace {

// The steps of one block of lanes, in the order of the proofs: the course's angles and the
// special meridians as the definition has them (course_angles.hpp), the functions in vectors
// (Math: the lanes and the vector functions of one kernel), the course and its certificate
// (course_certificate.hpp), the two forms of the distance as solve_fast has them and theirs
// (fast_solution.hpp), and each lane answered or left to solve_pair. Every operation is the
// scalar one's on each lane, in the same order.

template <typename Math> struct BlockLanes {
    typename Math::doubles lat1;
    typename Math::doubles lon1;
    typename Math::doubles lat2;
    typename Math::doubles lon2;
};

// The lanes of the block from first, read where they lie. In the last block the lanes past
// the batch's count repeat its first lane; a copy, as a vector read at once from what was just
// stored lane by lane would wait for the stores.
template <typename Math>
[[gnu::always_inline]] inline BlockLanes<Math> load_block(const PairBatch& batch,
                                                          std::size_t first) {
    constexpr std::size_t w = Math::lanes;
    alignas(64) double in[4][w];
    const double* from[4] = {batch.lat1 + first, batch.lon1 + first, batch.lat2 + first,
                             batch.lon2 + first};
    if (batch.count - first < w) {
        for (std::size_t i = 0; i < w; ++i) {
            const std::size_t k = first + i < batch.count ? first + i : first;
            in[0][i] = batch.lat1[k];
            in[1][i] = batch.lon1[k];
            in[2][i] = batch.lat2[k];
            in[3][i] = batch.lon2[k];
        }
        for (int c = 0; c < 4; ++c) {
            from[c] = in[c];
        }
    }
    BlockLanes<Math> lanes;
    std::memcpy(&lanes.lat1, from[0], sizeof lanes.lat1);
    std::memcpy(&lanes.lon1, from[1], sizeof lanes.lon1);
    std::memcpy(&lanes.lat2, from[2], sizeof lanes.lat2);
    std::memcpy(&lanes.lon2, from[3], sizeof lanes.lon2);
    return lanes;
}

// The course of each lane, its bound (0 on the special meridians, whose courses are
// initial_course's exactly) and whether it is certain.
template <typename Math> struct CourseLanes {
    typename Math::doubles course;
    typename Math::doubles bound;
    typename Math::masks certain;
};
template <typename Math>
[[gnu::always_inline]] inline CourseLanes<Math> course_lanes(const AngleLanes<Math>& g,
                                                             const SpecialLanes<Math>& special,
                                                             const TermLanes<Math>& t) {
    const CertifiedCourse<Math> c =
        certified_course<Math>(t.tan_h, t.sin_s, t.cos_s, t.sin_d, t.cos_d, g.d == 0.0, g.west);
    return {Math::select(special.special, special.course, c.course),
            Math::select(special.special, 0.0, c.error), special.special | c.certain};
}

// The distance of each lane: from the far form, or from a near form's first candidate through
// the kernel's acos (step 5 of fast_solution.hpp), with a second through it where there are
// two; whether its fields are certain; and the near lanes left to the scalar acos of their
// candidates (fields the kernel's acos leaves too close to a half, or two candidates that
// print apart; near_one: near the point itself, else near its antipode).
template <typename Math> struct DistanceLanes {
    typename Math::doubles miles;
    typename Math::doubles nautical_miles;
    typename Math::doubles kilometres;
    typename Math::masks certain;
    typename Math::masks near_one;
    typename Math::masks candidates;
    NearSteps<Math> steps;
};
template <typename Math> [[gnu::always_inline]] inline bool any_lane(typename Math::masks mask) {
    alignas(64) std::int64_t lanes[Math::lanes];
    std::memcpy(lanes, &mask, sizeof lanes);
    std::int64_t any = 0;
    for (std::size_t i = 0; i < Math::lanes; ++i) {
        any |= lanes[i];
    }
    return any != 0;
}
template <typename Math>
[[gnu::always_inline]] inline DistanceLanes<Math> distance_lanes(const TermLanes<Math>& t) {
    using namespace fast_bound;
    using doubles = typename Math::doubles;
    using masks = typename Math::masks;
    const DistanceForms<Math> forms =
        distance_forms<Math>(t.tan_h, t.sin_s, t.cos_s, t.sin_d, t.cos_d);
    const masks near_one = forms.one_minus_c < near_form;
    const masks near = near_one | (forms.one_plus_c < near_form);
    doubles cosine = far_cosine<Math>(forms);
    masks one{};
    masks two{};
    doubles side{};
    NearSteps<Math> steps{};
    // Step 4's candidates, in every lane of a block that has a near one; a lane with one or two
    // takes the kernel's acos of its first in place of the far form's.
    if (any_lane<Math>(near)) {
        steps = near_steps<Math>(Math::select(near_one, forms.one_minus_c, forms.one_plus_c));
        side = Math::select(near_one, 1.0, -1.0);
        one = near & (steps.first == steps.last);
        two = near & (steps.last - steps.first == 1.0);
        cosine = Math::select(one | two, near_candidate<Math>(steps.first, side), cosine);
    }
    const masks candidate = one | two;
    const doubles miles = Math::acos(cosine) * earth_radius_miles;
    const doubles nautical_miles = miles * nautical_miles_per_mile;
    const doubles kilometres = miles / miles_per_kilometre;
    const masks clear = distance_fields_clear<Math>(
        miles, nautical_miles, kilometres,
        Math::select(candidate, near_margins.miles_tenths, far_margins.miles_tenths),
        Math::select(candidate, near_margins.nautical_tenths, far_margins.nautical_tenths),
        Math::select(candidate, near_margins.kilometre_tenths, far_margins.kilometre_tenths));
    // The second candidate's fields, where they print the first's.
    masks alike{};
    if (any_lane<Math>(two)) {
        const doubles other =
            Math::acos(near_candidate<Math>(steps.last, side)) * earth_radius_miles;
        const doubles other_nautical = other * nautical_miles_per_mile;
        const doubles other_kilometres = other / miles_per_kilometre;
        alike = two &
                distance_fields_clear<Math>(other, other_nautical, other_kilometres,
                                            near_margins.miles_tenths, near_margins.nautical_tenths,
                                            near_margins.kilometre_tenths) &
                same_tenth<Math>(miles, other) & same_tenth<Math>(nautical_miles, other_nautical) &
                same_tenth<Math>(kilometres, other_kilometres);
    }
    const masks certain = clear & (one | alike | ~near);
    return {miles, nautical_miles, kilometres, certain, near_one, near & ~certain, steps};
}

// Four answered lanes into their results, each {miles, nautical miles, kilometres, course}:
// the 4 x 4 transpose of the four vectors of fields, in pairs of lanes and then in halves.
template <typename Math>
[[gnu::always_inline]] inline void put_four_results(PairBatch& batch, std::size_t first,
                                                    const CourseLanes<Math>& course,
                                                    const DistanceLanes<Math>& distance) {
    using doubles = typename Math::doubles;
    static_assert(Math::lanes == 4 && sizeof(PairResult) == sizeof(doubles));
    const doubles miles = distance.miles;
    const doubles nautical = distance.nautical_miles;
    const doubles kilometres = distance.kilometres;
    const doubles degrees = course.course;
    // {m0 n0 m2 n2}, {m1 n1 m3 n3}, {k0 c0 k2 c2}, {k1 c1 k3 c3}.
    const doubles even_miles = __builtin_shufflevector(miles, nautical, 0, 4, 2, 6);
    const doubles odd_miles = __builtin_shufflevector(miles, nautical, 1, 5, 3, 7);
    const doubles even_rest = __builtin_shufflevector(kilometres, degrees, 0, 4, 2, 6);
    const doubles odd_rest = __builtin_shufflevector(kilometres, degrees, 1, 5, 3, 7);
    const doubles result0 = __builtin_shufflevector(even_miles, even_rest, 0, 1, 4, 5);
    const doubles result1 = __builtin_shufflevector(odd_miles, odd_rest, 0, 1, 4, 5);
    const doubles result2 = __builtin_shufflevector(even_miles, even_rest, 2, 3, 6, 7);
    const doubles result3 = __builtin_shufflevector(odd_miles, odd_rest, 2, 3, 6, 7);
    std::memcpy(&batch.results[first], &result0, sizeof result0);
    std::memcpy(&batch.results[first + 1], &result1, sizeof result1);
    std::memcpy(&batch.results[first + 2], &result2, sizeof result2);
    std::memcpy(&batch.results[first + 3], &result3, sizeof result3);
    std::memcpy(&batch.course_error[first], &course.bound, sizeof course.bound);
    for (std::size_t i = 0; i < 4; ++i) {
        batch.solved[first + i] = Solved::fast;
        batch.certified[first + i] = true;
    }
}

// Each lane's answer into the batch: the fields of the lanes, step 4's candidates ended by the
// scalar acos of the definition (solve_near_candidates), or solve_pair where the certificates
// cannot decide.
template <typename Math>
[[gnu::always_inline]] inline void answer_lanes(PairBatch& batch, std::size_t first,
                                                const CourseLanes<Math>& course,
                                                const DistanceLanes<Math>& distance) {
    constexpr std::size_t w = Math::lanes;
    const typename Math::masks good = course.certain & distance.certain;
    if constexpr (w == 4) {
        // A whole block of four that the kernel answers, as most are: its four vectors of
        // fields are the four results, transposed in registers.
        if (batch.count - first >= w && _mm256_movemask_pd((__m256d)good) == 0xF) [[likely]] {
            put_four_results<Math>(batch, first, course, distance);
            return;
        }
    }
    const typename Math::masks candidates = course.certain & distance.candidates;
    alignas(64) double out_course[w];
    alignas(64) double out_error[w];
    alignas(64) double out_miles[w];
    alignas(64) double out_nautical[w];
    alignas(64) double out_kilometres[w];
    alignas(64) double out_first[w];
    alignas(64) double out_last[w];
    alignas(64) std::int64_t out_near_one[w];
    alignas(64) std::int64_t out_candidates[w];
    alignas(64) std::int64_t out_good[w];
    std::memcpy(out_course, &course.course, sizeof out_course);
    std::memcpy(out_error, &course.bound, sizeof out_error);
    std::memcpy(out_miles, &distance.miles, sizeof out_miles);
    std::memcpy(out_nautical, &distance.nautical_miles, sizeof out_nautical);
    std::memcpy(out_kilometres, &distance.kilometres, sizeof out_kilometres);
    std::memcpy(out_near_one, &distance.near_one, sizeof out_near_one);
    std::memcpy(out_candidates, &candidates, sizeof out_candidates);
    std::memcpy(out_good, &good, sizeof out_good);
    std::memcpy(out_first, &distance.steps.first, sizeof out_first);
    std::memcpy(out_last, &distance.steps.last, sizeof out_last);

    const std::size_t lanes = batch.count - first < w ? batch.count - first : w;
    for (std::size_t i = 0; i < lanes; ++i) {
        const std::size_t k = first + i;
        PairResult& result = batch.results[k];
        bool answered = out_good[i] != 0;
        if (answered) {
            result = {out_miles[i], out_nautical[i], out_kilometres[i], out_course[i]};
        } else if (out_candidates[i] != 0) [[unlikely]] {
            result.course = out_course[i];
            answered = solve_near_candidates(out_first[i], out_last[i],
                                             out_near_one[i] != 0 ? 1.0 : -1.0, result);
        }
        batch.course_error[k] = out_error[i];
        if (answered) {
            batch.solved[k] = Solved::fast;
            batch.certified[k] = true;
        } else {
            batch.certified[k] = false;
            batch.solved[k] = solve_pair(batch.lat1[k], batch.lon1[k], batch.lat2[k], batch.lon2[k],
                                         batch.results[k]);
        }
    }
}

// The blocks of a batch in three passes: the functions of every block, then the distances,
// then the courses and the answers. Each pass's blocks are independent of each other and short
// enough that the processor overlaps the long chains of one block's functions (acos after the
// distance forms, atan after the course's arguments) with the next block's.
template <typename Math> void solve_lanes(PairBatch& batch) {
    constexpr std::size_t w = Math::lanes;
    constexpr std::size_t most = batch_pairs / w;
    static_assert(batch_pairs % w == 0);
    const std::size_t blocks = (batch.count + w - 1) / w;
    AngleLanes<Math> angles[most];
    SpecialLanes<Math> special[most];
    TermLanes<Math> terms[most];
    DistanceLanes<Math> distance[most];
    for (std::size_t b = 0; b < blocks; ++b) {
        const BlockLanes<Math> points = load_block<Math>(batch, b * w);
        angles[b] = course_angle_lanes<Math>(points);
        special[b] = special_meridian_lanes<Math>(points, angles[b]);
        terms[b] = term_lanes<Math>(angles[b]);
    }
    for (std::size_t b = 0; b < blocks; ++b) {
        distance[b] = distance_lanes<Math>(terms[b]);
    }
    for (std::size_t b = 0; b < blocks; ++b) {
        answer_lanes<Math>(batch, b * w, course_lanes<Math>(angles[b], special[b], terms[b]),
                           distance[b]);
    }
}

// count values of x through one of Math's functions, a block of lanes at a time.
template <typename Math>
void apply_function(VectorFunction function, const double* x, double* y, std::size_t count) {
    using doubles = typename Math::doubles;
    constexpr std::size_t w = Math::lanes;
    for (std::size_t first = 0; first < count; first += w) {
        alignas(64) double in[w];
        alignas(64) double out[w];
        for (std::size_t i = 0; i < w; ++i) {
            in[i] = first + i < count ? x[first + i] : x[first];
        }
        doubles value;
        std::memcpy(&value, in, sizeof value);
        switch (function) {
        case VectorFunction::sin:
            value = Math::sin(value);
            break;
        case VectorFunction::cos:
            value = Math::cos(value);
            break;
        case VectorFunction::tan:
            value = Math::tan(value);
            break;
        case VectorFunction::atan:
            value = Math::atan(value);
            break;
        case VectorFunction::acos:
            value = Math::acos(value);
            break;
        case VectorFunction::trunc:
            value = Math::trunc(value);
            break;
        case VectorFunction::ceil:
            value = Math::ceil(value);
            break;
        case VectorFunction::floor:
            value = Math::floor(value);
            break;
        case VectorFunction::sqrt:
            value = Math::sqrt(value);
            break;
        case VectorFunction::at_least_zero:
            value = Math::at_least_zero(value);
            break;
        }
        std::memcpy(out, &value, sizeof value);
        for (std::size_t i = 0; i < w && first + i < count; ++i) {
            y[first + i] = out[i];
        }
    }
}

} // namespace
} // namespace tarvek

#endif
