// When a course computed another way is certain to print what initial_course prints.
//
// The vector kernels take the course's functions from the math library's vector variants,
// whose doubles differ from the scalar ones in the last bits, and form the course in double
// arithmetic without the extended chains. Both ways start from the same doubles: the
// longitude difference delta, h = delta / 2, the half-sum s and the half-difference d of the
// colatitudes, computed by the same operations on the same inputs (course_angles), and both
// take the special meridians (|delta - pi| < 1e-9, h == 0) by the same exact comparisons of
// the same doubles, which give the course there (360 or 180) without a function: those lanes
// need no certificate. Elsewhere 0 < h < pi/2 and |d| < pi/2, so tan h > 0 and cos d > 0.
// u = 2^-53, f = 32u (16 ulps) below.
//
// The model. Each function returns g(x + p)(1 + q), |p| <= 2^-60, |q| <= f, as the distance's
// bound (fast_solution.hpp) takes it, the scalar and the vector functions alike; sin(+-0) is
// +-0 and atan(+-0) is +-0 exactly in both (tests/libm_accuracy checks all of it).
//
// 1. One angle for both. The definition's P = atan(t2) (+ pi where the computed cos s < 0),
//    t2 ~ cot h cos d / cos s. For every real t != 0, atan(t) + pi [t < 0] = pi/2 - atan(1/t),
//    and t2 has the sign of the computed cos s (tan h > 0, cos d > 0, the roundings keep
//    signs): so P = pi/2 - atan(1/t2) plus the errors of atan itself, whichever way the branch
//    went. The exact P of the given doubles is pi/2 - atan(W), W = tan h cos s / cos d, which
//    is continuous where cos s changes sign: the two ways need not agree on that sign. The
//    kernel computes P' = pi/2 - atan(w), w = (tan h * cos s) / cos d. Likewise Q = atan(X),
//    X = sin d / (tan h sin s): the definition's t1 = 1 / tan h * sin d / sin s, the kernel's
//    sin d / (tan h * sin s).
// 2. Relative errors of the arguments of atan. An argument error p moves a function by a
//    relative r: tan by at most |p| / (sin h cos h) = |p| (1 + tan^2 h) / tan h (r_t), sin s
//    by |p| |cot s| (r_ss), cos s by |p| |tan s| (r_cs), sin d by |p| |cot d| (r_sd; 0 when
//    d == 0, where both give sin d = 0 exactly), cos d by |p| |tan d| (r_cd), each to first
//    order; the kernel computes them from its own function values. With q, the three
//    functions of each argument, and the roundings (the definition: three of 2^-64 and one of
//    u; the kernel: two of u):
//      e_w = r_t + r_cs + r_cd + 3f + 2u    bounds t2 against 1 / W and w against W
//      e_x = r_t + r_ss + r_sd + 3f + 2u    bounds t1 and the kernel's quotient against X
//    to first order; a lane whose e_w or e_x exceeds 2^-20 is left to initial_course (but
//    for r_cs and r_sd, step 7), and below that every product of (1 + e_i) and every quotient
//    1 / (1 + e) stays within (1 + 2^-17) of the first-order sum, as do the first-order r
//    against the exact ones.
// 3. Through atan. |atan(x (1 + e)) - atan(x)| <= |x| e / (1 + x^2 (1 - e)^2) <= e / (2 (1 - e))
//    for every x (the slope 1 / (1 + t^2) between x and x (1 + e)): each way's angle is within
//    e / 2 (1 + 2^-17) of the exact one, whatever the lane's x. atan's own model adds 2^-60
//    (p, the slope at most 1) and f pi/2 (q, |atan| < pi/2) to each atan of each way.
// 4. The angles. |P' - P| <= e_w / 2 (1 + 2^-17) + 2^-60 + f pi/2 + 2^-52 (pi/2 - atan
//    rounded, below pi) + 2^-53 (the double pi/2, 6.2e-17 short); the definition's P the same
//    with 2^-52 for its addition of pi and 2^-52 for the double pi (1.3e-16 short) in place
//    of the last two. Q and Q' each within e_x / 2 (1 + 2^-17) + 2^-60 + f pi/2. So the two
//    ways' P + Q differ by at most
//      E_rad = (e_w + e_x)(1 + 2^-17) + 4 * 2^-60 + 4 f pi/2 + 3 * 2^-52 + 2^-53.
// 5. Degrees. Each later step is a monotone rounding of the same operation in both ways, so
//    values that differ by x differ by at most x plus one ulp of the result afterwards: P + Q
//    rounded (below 8: 2^-50), times 57.29577952 (below 360: 2^-44), 360 - B for a course
//    west (2^-44). The courses differ by at most E = 57.29577952 (E_rad + 2^-50) + 2^-43.
// 6. The branches after the angle. A lane is certain only where the kernel's B, before the
//    turn west, exceeds E: the definition's B is then positive too, so it neither prints a
//    negative zero nor, turned west, goes past 360 into its wrap; and only where ten times the
//    course, rounded (2^-36), lies more than 10 E from a half (clear_of_half with
//    tenths_margin(E)): both courses then round to the same tenth.
// 7. Errors of the value. Where the latitudes are of equal size and opposite signs (the poles'
//    pairs among them), s is pi/2 up to the rounding of its sum and cos s about 6.1e-17: r_cs
//    passes 2^-20, yet w is small. cos s is cos(s + p)(1 + q) = (C + c)(1 + q) with |c| <=
//    p |sin s| (1 + 2^-19) (p / |sin s| is below 2^-19 where r_ss is at most 2^-20), an error
//    of the value more than of a share of it. With the rest of e_w, e'_w = r_t + r_cd + 3f + 2u
//    at most 2^-20, each way's argument (the kernel's w, the definition's 1 / t2) is
//    W (1 + n) + (T c / K)(1 + n), |n| <= e'_w (1 + 2^-17) (T = tan h, K = cos d exactly), and
//    |T c / K| (1 + n) <= |w| r_cs (1 + 2^-16): the kernel's |w| r_cs is p |tan h sin s / cos d|
//    up to 4u, free of its cos s. Step 3 takes the first part through atan, and atan's slope
//    of at most 1 the second, so each way's angle lies within e'_w / 2 (1 + 2^-17) +
//    |w| r_cs (1 + 2^-16) of the exact one, however large r_cs is; x and t1 likewise, with
//    sin d's p |cos d| and e'_x = r_t + r_ss + 3f + 2u at most 2^-20. Step 4's sum
//    (e_w + e_x)(1 + 2^-17) becomes
//      (e'_w + e'_x)(1 + 2^-17) + 2 (|w| r_cs + |x| r_sd)(1 + 2^-16),
//    the same where r_cs and r_sd are tiny, and a lane needs only e'_w, e'_x <= 2^-20.
//
// Why the fallback is conservative: the library is taken at 16 times the 1 ulp the scalar
// functions document and 4 times what the vector ones do, every term is bounded from above,
// and E carries a further factor of 1 + 2^-10 for the bound's own arithmetic. On uniform pairs
// E is about 1e-12 degrees, far below the 0.05 a tenth leaves: lanes fall back only next to
// the poles (a course within E of due north, or a tan h next to 0) and where a course lies on
// a rounding boundary.
#pragma once

#include "geo/fast_solution.hpp"
#include "geo/geo.hpp"
#include "geo/point_pair.hpp"

#include <limits>

namespace tarvek {

// The constants of the argument above.
constexpr double course_u = 0x1p-53;
constexpr double course_f = 32 * course_u;
constexpr double course_argument_error = 0x1p-60;
constexpr double course_largest_relative = 0x1p-20;
constexpr double course_second_order = 1 + 0x1p-17;
constexpr double course_bound_slack = 1 + 0x1p-10;
constexpr double course_fixed_relative = 3 * course_f + 2 * course_u;
constexpr double course_fixed_radians =
    4 * course_argument_error + 4 * course_f * half_pi + 3 * 0x1p-52 + 0x1p-53;
constexpr double course_value_factor = 2 * (1 + 0x1p-16); // step 7: both ways, and slack

// Below, Math is a kernel's lanes (vector_math.hpp) or ScalarMath (scalar_math.hpp): the same
// operations in the same order on a vector's lanes or on one double.

// Step 1: the arguments w and x of the kernel's two atan, from its function values.
template <typename Math> struct CourseArguments {
    typename Math::doubles w;
    typename Math::doubles x;
};
template <typename Math>
[[gnu::always_inline]] inline CourseArguments<Math>
course_arguments(typename Math::doubles tan_h, typename Math::doubles sin_s,
                 typename Math::doubles cos_s, typename Math::doubles sin_d,
                 typename Math::doubles cos_d) {
    return {tan_h * cos_s / cos_d, sin_d / (tan_h * sin_s)};
}

// Step 1 and 5: the kernel's course before the turn west, P' + Q' in degrees, from atan(w)
// and atan(x).
template <typename Math>
[[gnu::always_inline]] inline typename Math::doubles
course_before_west(typename Math::doubles atan_w, typename Math::doubles atan_x) {
    return (half_pi - atan_w + atan_x) * degrees_per_radian;
}

// Steps 3, 4 and 7: how far the two ways' atan of one argument may lie apart, from the part
// rest of its relative error that is at most 2^-20 and the part value of cos s or sin d.
template <typename Math>
[[gnu::always_inline]] inline typename Math::doubles atan_spread(typename Math::doubles rest,
                                                                 typename Math::doubles value,
                                                                 typename Math::doubles argument) {
    return rest * course_second_order + course_value_factor * Math::fabs(argument) * value;
}

// Step 2 to 5 and 7: the bound E in degrees on how far a course from the kernel's function
// values (and its arguments w and x) lies from initial_course's, or infinity where a relative
// term other than r_cs and r_sd exceeds 2^-20 (d_is_zero: d == 0.0 exactly).
template <typename Math>
[[gnu::always_inline]] inline typename Math::doubles
course_error_degrees(typename Math::doubles tan_h, typename Math::doubles sin_s,
                     typename Math::doubles cos_s, typename Math::doubles sin_d,
                     typename Math::doubles cos_d, typename Math::masks d_is_zero,
                     const CourseArguments<Math>& arguments) {
    using doubles = typename Math::doubles;
    const double p = course_argument_error;
    // Step 2: the relative errors of the functions, and of w and x.
    const doubles r_t = p * (1 + tan_h * tan_h) / tan_h;
    const doubles r_ss = p * Math::fabs(cos_s / sin_s);
    const doubles r_cs = p * Math::fabs(sin_s / cos_s);
    // Selections of values, not of divisions, so that no division stands in a branch.
    const doubles r_sd = p * Math::fabs(cos_d / Math::select(d_is_zero, 1.0, sin_d)) *
                         Math::select(d_is_zero, 0.0, 1.0);
    const doubles r_cd = p * Math::fabs(sin_d / cos_d);
    const doubles rest_w = r_t + r_cd + course_fixed_relative;
    const doubles rest_x = r_t + r_ss + course_fixed_relative;
    // Steps 3, 4 and 7: through atan, the angles in radians; step 5: in degrees.
    const doubles radians = atan_spread<Math>(rest_w, r_cs, arguments.w) +
                            atan_spread<Math>(rest_x, r_sd, arguments.x) + course_fixed_radians;
    const doubles error = (degrees_per_radian * (radians + 0x1p-50) + 0x1p-43) * course_bound_slack;
    // NaN fails here too.
    const typename Math::masks small =
        (rest_w <= course_largest_relative) & (rest_x <= course_largest_relative);
    // A constant, not a call: in a kernel's file a call could leave a copy of the function
    // compiled for the kernel's instructions, for the whole program to share.
    constexpr double no_bound = std::numeric_limits<double>::infinity();
    return Math::select(small, error, no_bound);
}

// Step 6: whether course (before_west: the course before the turn west, the same where it
// did not turn) prints the tenth of initial_course when they differ by at most error.
template <typename Math>
[[gnu::always_inline]] inline typename Math::masks
course_certain(typename Math::doubles course, typename Math::doubles before_west,
               typename Math::doubles error) {
    return (before_west > error) & clear_of_half<Math>(course, tenths_margin(error));
}

// Steps 1 to 7 on one set of function values: the kernel's course (turned where west), its
// bound, and whether it prints initial_course's tenth. The lanes take it, and the tests'
// audit takes it on the scalar functions' values.
template <typename Math> struct CertifiedCourse {
    typename Math::doubles course;
    typename Math::doubles error;
    typename Math::masks certain;
};
template <typename Math>
[[gnu::always_inline]] inline CertifiedCourse<Math>
certified_course(typename Math::doubles tan_h, typename Math::doubles sin_s,
                 typename Math::doubles cos_s, typename Math::doubles sin_d,
                 typename Math::doubles cos_d, typename Math::masks d_is_zero,
                 typename Math::masks west) {
    using doubles = typename Math::doubles;
    const CourseArguments<Math> arguments =
        course_arguments<Math>(tan_h, sin_s, cos_s, sin_d, cos_d);
    const doubles before_west =
        course_before_west<Math>(Math::atan(arguments.w), Math::atan(arguments.x));
    const doubles turned = Math::select(west, 360.0 - before_west, before_west);
    const doubles error =
        course_error_degrees<Math>(tan_h, sin_s, cos_s, sin_d, cos_d, d_is_zero, arguments);
    return {turned, error, course_certain<Math>(turned, before_west, error)};
}

} // namespace tarvek
