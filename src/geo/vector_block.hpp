// The body of every vector kernel, written once for vectors of any width: the solution of a
// block of lanes, and the math library's functions applied to values for the tests. A kernel's
// file includes it and is compiled for that kernel's instructions: compiled for others, the
// compiler would split every vector operation into pieces before it could see the kernel's.
#pragma once

#include "geo/course_certificate.hpp"
#include "geo/fast_solution.hpp"
#include "geo/geo.hpp"
#include "geo/point_pair.hpp"
#include "geo/vector_math.hpp"
#include "geo/vector_solution.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#if TARVEK_X86_VECTORS

namespace tarvek {
namespace {

// Operations on the lanes of a vector (Math::doubles, the masks Math::masks), written as
// macros, so that they read as the scalar expressions they stand for. A scalar operand becomes a
// vector by the addition of zero, which keeps every value but turns -0.0 into 0.0; no selection
// below depends on it.
#define TARVEK_LOAD(name, from)                                                                    \
    doubles name;                                                                                  \
    std::memcpy(&name, from, sizeof name)
#define TARVEK_SELECT(mask, a, b)                                                                  \
    ((doubles)(((masks)(zero + (a)) & (mask)) | ((masks)(zero + (b)) & ~(mask))))
#define TARVEK_FABS(x) ((doubles)((masks)(x) & ~sign_bit))
// clear_of_half (fast_solution.hpp) of each lane.
#define TARVEK_CLEAR_OF_HALF(value, margin, result)                                                \
    {                                                                                              \
        const doubles tenths = (value)*10;                                                         \
        const masks in_range = (tenths >= 0.0) & (tenths < 1e9);                                   \
        const doubles taken = TARVEK_SELECT(in_range, tenths, 0.0);                                \
        const doubles whole = Math::trunc(taken);                                                  \
        result = in_range & (TARVEK_FABS(tenths - whole - 0.5) > (margin));                        \
    }

// One block of lanes: the course's angles as course_angles has them, the functions in
// vectors (Math: the lanes and the vector functions of one kernel), the two forms of the
// distance as solve_fast has them, the certificates, and each lane answered or left to
// solve_pair. Every operation is the scalar one's on each lane, in the same order.
template <typename Math>
[[gnu::always_inline]] inline void solve_block(PairBatch& batch, std::size_t first) {
    using doubles = typename Math::doubles;
    using masks = typename Math::masks;
    constexpr std::size_t w = Math::lanes;
    constexpr std::int64_t sign_bit = std::int64_t{1} << 63;
    alignas(64) const double zeros[w] = {};
    TARVEK_LOAD(zero, zeros);

    // A whole block is read where it lies. In the last block the lanes past the batch's count
    // repeat its first lane; a copy, as a vector read at once from what was just stored lane
    // by lane would wait for the stores.
    alignas(64) double lat1_in[w];
    alignas(64) double lon1_in[w];
    alignas(64) double lat2_in[w];
    alignas(64) double lon2_in[w];
    const double* from[4] = {batch.lat1 + first, batch.lon1 + first, batch.lat2 + first,
                             batch.lon2 + first};
    if (batch.count - first < w) {
        for (std::size_t i = 0; i < w; ++i) {
            const std::size_t k = first + i < batch.count ? first + i : first;
            lat1_in[i] = batch.lat1[k];
            lon1_in[i] = batch.lon1[k];
            lat2_in[i] = batch.lat2[k];
            lon2_in[i] = batch.lon2[k];
        }
        from[0] = lat1_in;
        from[1] = lon1_in;
        from[2] = lat2_in;
        from[3] = lon2_in;
    }
    TARVEK_LOAD(lat1, from[0]);
    TARVEK_LOAD(lon1, from[1]);
    TARVEK_LOAD(lat2, from[2]);
    TARVEK_LOAD(lon2, from[3]);

    // course_angles, operation for operation.
    const doubles difference = TARVEK_FABS(lon1 - lon2);
    const masks crossed = difference > pi;
    const doubles delta = TARVEK_SELECT(crossed, two_pi - difference, difference);
    const doubles a = half_pi - lat1;
    const doubles b = half_pi - lat2;
    const doubles h = delta / 2;
    const doubles s = (a + b) / 2;
    const doubles d = (b - a) / 2;
    // The special meridians, where initial_course takes its course from exact comparisons of
    // the same doubles: over a pole, due north or due south by which pole is nearer the route;
    // on one meridian, north where the second point is no further south.
    const masks opposite = TARVEK_FABS(delta - pi) < opposite_meridian_tolerance_radians;
    const masks one_meridian = ~opposite & (h == 0.0);
    const masks special = opposite | one_meridian;
    const masks south1 = lat1 < 0.0;
    const masks south2 = lat2 < 0.0;
    const masks over_north = (south1 & ~south2 & (TARVEK_FABS(lat1) <= lat2)) |
                             (~south1 & ~south2) |
                             (~south1 & south2 & ~(TARVEK_FABS(lat2) >= lat1));
    const masks due_north = (opposite & over_north) | (one_meridian & (lat1 <= lat2));
    const doubles special_course = TARVEK_SELECT(due_north, 360.0, 180.0);

    const doubles tan_h = Math::tan(h);
    const doubles sin_s = Math::sin(s);
    const doubles cos_s = Math::cos(s);
    const doubles sin_d = Math::sin(d);
    const doubles cos_d = Math::cos(d);

    // The forms of solve_fast, and the arguments of the course's two atan.
    const doubles tan2_h = tan_h * tan_h;
    const doubles cos2_h = 1.0 / (1.0 + tan2_h);
    const doubles sin2_h = tan2_h * cos2_h;
    const doubles sin2_s = sin_s * sin_s;
    const doubles cos2_s = cos_s * cos_s;
    const doubles sin2_d = sin_d * sin_d;
    const doubles cos2_d = cos_d * cos_d;
    const doubles one_minus_c = 2 * (sin2_d + (sin2_s - sin2_d) * sin2_h);
    const doubles one_plus_c = 2 * (cos2_s + (cos2_d - cos2_s) * cos2_h);
    const doubles c = TARVEK_SELECT(one_minus_c <= one_plus_c, 1 - one_minus_c, one_plus_c - 1);
    const doubles atan_w = Math::atan(tan_h * cos_s / cos_d);
    const doubles atan_x = Math::atan(sin_d / (tan_h * sin_s));
    const doubles arc = Math::acos(c);

    // course_error_degrees and course_certain (course_certificate.hpp).
    const doubles before_west = (half_pi - atan_w + atan_x) * degrees_per_radian;
    const masks west = ((lon1 > lon2) & ~crossed) | ((lon1 < lon2) & crossed);
    const doubles turned = TARVEK_SELECT(west, 360.0 - before_west, before_west);
    const double p = course_argument_error;
    const doubles r_t = p * (1 + tan_h * tan_h) / tan_h;
    const doubles r_ss = p * TARVEK_FABS(cos_s / sin_s);
    const doubles r_cs = p * TARVEK_FABS(sin_s / cos_s);
    const masks d_zero = d == 0.0;
    const doubles r_sd = p * TARVEK_FABS(cos_d / TARVEK_SELECT(d_zero, 1.0, sin_d)) *
                         TARVEK_SELECT(d_zero, 0.0, 1.0);
    const doubles r_cd = p * TARVEK_FABS(sin_d / cos_d);
    const doubles e_w = r_t + r_cs + r_cd + course_fixed_relative;
    const doubles e_x = r_t + r_ss + r_sd + course_fixed_relative;
    const doubles radians = (e_w + e_x) * course_second_order + course_fixed_radians;
    const doubles bound = (degrees_per_radian * (radians + 0x1p-50) + 0x1p-43) * course_bound_slack;
    const masks small = (e_w <= course_largest_relative) & (e_x <= course_largest_relative);
    // A constant, not a call: a call here could leave a copy of the function compiled for the
    // kernel's instructions, for the whole program to share (debug builds inline nothing).
    constexpr double no_bound = std::numeric_limits<double>::infinity();
    const doubles error = TARVEK_SELECT(small, bound, no_bound);
    masks course_clear;
    TARVEK_CLEAR_OF_HALF(turned, (10 * error + 0x1p-36) * (1 + 0x1p-20), course_clear);
    const masks course_good = special | ((before_west > error) & course_clear);
    const doubles course = TARVEK_SELECT(special, special_course, turned);
    // The special meridians' courses are initial_course's exactly.
    const doubles course_bound = TARVEK_SELECT(special, 0.0, error);

    // far_distance_certain (fast_solution.hpp); the near form ends lane by lane below.
    const doubles miles = arc * earth_radius_miles;
    const doubles nautical_miles = miles * nautical_miles_per_mile;
    const doubles kilometres = miles / miles_per_kilometre;
    masks miles_clear;
    masks nautical_clear;
    masks kilometres_clear;
    TARVEK_CLEAR_OF_HALF(miles, fast_bound::miles_tenths_margin, miles_clear);
    TARVEK_CLEAR_OF_HALF(nautical_miles, fast_bound::nautical_tenths_margin, nautical_clear);
    TARVEK_CLEAR_OF_HALF(kilometres, fast_bound::kilometre_tenths_margin, kilometres_clear);
    const masks near_one = one_minus_c < near_form;
    const masks near = near_one | (one_plus_c < near_form);
    const masks good = course_good & (near | (miles_clear & nautical_clear & kilometres_clear));

    alignas(64) double out_course[w];
    alignas(64) double out_error[w];
    alignas(64) double out_miles[w];
    alignas(64) double out_nautical[w];
    alignas(64) double out_kilometres[w];
    alignas(64) double out_first[w];
    alignas(64) double out_last[w];
    alignas(64) std::int64_t out_near_one[w];
    alignas(64) std::int64_t out_near[w];
    alignas(64) std::int64_t out_good[w];
    std::memcpy(out_course, &course, sizeof course);
    std::memcpy(out_error, &course_bound, sizeof course_bound);
    std::memcpy(out_miles, &miles, sizeof miles);
    std::memcpy(out_nautical, &nautical_miles, sizeof nautical_miles);
    std::memcpy(out_kilometres, &kilometres, sizeof kilometres);
    std::memcpy(out_near_one, &near_one, sizeof near_one);
    std::memcpy(out_near, &near, sizeof near);
    std::memcpy(out_good, &good, sizeof good);
    // Step 4's candidates, in every lane of a block that has a near one.
    bool any_near = false;
    for (std::size_t i = 0; i < w; ++i) {
        any_near |= out_near[i] != 0;
    }
    if (any_near) [[unlikely]] {
        const NearSteps<doubles> steps =
            near_steps<Math>(TARVEK_SELECT(near_one, one_minus_c, one_plus_c));
        std::memcpy(out_first, &steps.first, sizeof steps.first);
        std::memcpy(out_last, &steps.last, sizeof steps.last);
    }

    const std::size_t lanes = batch.count - first < w ? batch.count - first : w;
    for (std::size_t i = 0; i < lanes; ++i) {
        const std::size_t k = first + i;
        PairResult& result = batch.results[k];
        bool answered = out_good[i] != 0;
        if (answered && out_near[i] != 0) [[unlikely]] {
            result.course = out_course[i];
            answered = solve_near_candidates(out_first[i], out_last[i],
                                             out_near_one[i] != 0 ? 1.0 : -1.0, result);
        } else if (answered) {
            result = {out_miles[i], out_nautical[i], out_kilometres[i], out_course[i]};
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

#undef TARVEK_CLEAR_OF_HALF
#undef TARVEK_FABS
#undef TARVEK_SELECT
#undef TARVEK_LOAD

template <typename Math> void solve_lanes(PairBatch& batch) {
    for (std::size_t first = 0; first < batch.count; first += Math::lanes) {
        solve_block<Math>(batch, first);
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
