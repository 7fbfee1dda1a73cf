// The solution of a pair in double arithmetic, used only where it is certain to print what the
// extended solution (solve_extended) prints; every other pair goes the extended way.
//
// The course is initial_course itself, so it is the same double. The distance needs
// c = cos a cos b + sin a sin b cos(2h) (colatitudes a, b; h half the longitude difference),
// whose extended value the definition rounds once to a double c_ext before acos. With the
// course's half-sum S and half-difference D of the colatitudes, sin a sin b = sin^2 S - sin^2 D =
// cos^2 D - cos^2 S, and the distances of c from 1 and from -1 are sums of non-negative terms:
//
//   1 - c = 2 (sin^2 D + (sin^2 S - sin^2 D) sin^2 h)
//   1 + c = 2 (cos^2 S + (cos^2 D - cos^2 S) cos^2 h),   sin^2 h, cos^2 h from the course's tan h.
//
// Since |D| < min(S, pi - S), sin^2 D <= sin^2 S and cos^2 S <= cos^2 D: the subtraction in
// each form errs by at most its operands' error, which the term beside it bounds, so each form
// has a small relative error however close c is to 1 or -1. u = 2^-53 below.
//
// What the bound rests on. Each double sin, cos, tan is taken to return f(x + p)(1 + q) with
// |p| <= 2^-60 and |q| <= 16 ulps (32u), acos likewise. glibc documents 1 ulp for these;
// tests/libm_accuracy measures them on the arguments used here, on every platform the program
// is compared on: at most 0.56 ulp with glibc on x86-64, aarch64 and s390x; the mingw runtime's
// x87 code is 0.86 ulp beyond an argument error within 2^-60 (its 66-bit pi makes cos(pi/2)
// 1e11 ulps off, which p covers). The extended values are taken within 2^-60 of the exact
// function values, with 64-bit rounding: the extended sum is then within 5 * 2^-60 + 4 * 2^-64
// < 2^-57 of the exact c of the given doubles (eps_x).
//
// 1. Inputs (absolute, in the colatitudes and the longitude difference). pi/2 and 2 pi as
//    doubles are 6.2e-17 and 2.5e-16 off; a = pi/2 - lat rounds by at most 2.2e-16, S by
//    2.2e-16, D by 1.1e-16, 2 pi - delta is exact (Sterbenz). Each form is exact for a' = S -
//    D and b' = S + D (6.2e-16 from the true colatitudes) and 2h (2.5e-16 from the longitude
//    difference), with the argument terms of its own sin or cos and of tan: 1.5e-15 < 2^-49 in
//    all. A move by e in these changes c by at most (sin(theta) + e) e, since theta (the
//    central angle) moves by at most e and c by at most sin(theta) for each unit of it.
// 2. Arithmetic (relative, of each form against its exact value at the moved angles). Squares
//    2f + u (f = 32u); the difference (4f + 2u) sin^2 S + u P against P = sin^2 S - sin^2 D;
//    sin^2 h from t^2 / (1 + t^2) 2f + 4u; product and sum: in all at most 6f + 10u = 202u,
//    taken as rho = 2^-45 (256u).
// 3. Far from +-1 (both forms at least 2^-20). c = 1 - (1 - c) or (1 + c) - 1, rounded (u/2):
//    |c - c_exact| <= rho + 2^-49 + u/2, and c_ext is within eps_x + u/2 of c_exact, so the
//    two are within E = 1.07 * 2^-45. Every value between them is at least 2^-20 (1 - 2^-24)
//    from +-1, where acos has a slope of at most 2^10 (1 + 2^-24); with 16 ulps of acos at
//    each end and the rounding of acos * radius (2^-40 each), the miles differ by at most
//    M = 1.23e-7. Nautical miles (x 0.868976241) and kilometres (/ 0.6215) are monotone in
//    the miles and round once more: margins k M + 2^-39 and M / 0.6215 + 2^-38. Each field
//    is used only when ten times its value, rounded (2^-36), lies more than ten times its
//    margin from a half: then both values round to the same tenth. The fields are at most
//    12430 miles and 20000 km, so no field can reach past its width (999999.9).
// 4. Near +-1 (a form below 2^-20: within about 5.5 miles of the point or of its antipode).
//    The doubles there are 1 - k 2^-53 (or -1 + k 2^-53). The form y bounds the exact
//    distance from +-1 by y (1 +- 2 rho) +- (sqrt(2y) + 2^-49) 2^-49 (step 1 with sin(theta)
//    <= sqrt(2y)), so with eps_x the rounded c_ext is one of the k between the rounded ends
//    (either way at a tie; k >= 0, as the extended sum is never beyond +-1 by more than eps_x).
//    One candidate: c_ext is known exactly and acos gives the definition's miles bit for bit
//    (identical points give 0.0, antipodes what acos(-1) gives). Two: both are solved and
//    must print the same. More: the extended way.
// 5. One candidate through another acos (the vector kernels' lanes). The candidate is a double,
//    so p moves it only within [-1, 1], where at k >= 1 the slope of acos is at most
//    1 / sqrt(2^-53 - 2^-60) < 2^27: each acos is within 16 ulps of an angle below 4 and
//    2^-60 2^27 = 2^-33 of the exact angle, and at k = 0 (c = +-1) exactly at it up to q,
//    acos(1) being +0 in both (tests/libm_accuracy). The two angles differ by at most twice
//    that, the miles (acos * radius, rounded in each way) by M_4 = radius 2 (16 2^-51 + 2^-33)
//    + 2^-39 = 9.21e-7, and the nautical miles and kilometres as in step 3. A field of the
//    lanes is used only where it clears its half by ten times its margin, as in step 3. Two
//    candidates: each through the kernel's acos, every field of both clear of its half so, and
//    each field of one printing the tenth of the other's: c_ext is one of the two, whose
//    fields print those tenths, whichever it is.
//
// Why the fallback is conservative: every error above is bounded from above and rounded up
// (the constants below carry a further 2^-20), the library accuracy is taken at 16 times what
// glibc documents, and all three fields are checked with margins that hold the extended value
// wherever it lies within the bound. Step 3's margins are 1.2e-6 to 2e-6
// of a tenth: on uniform random pairs about one pair in 100,000 goes the extended way.
//
// Terms from other functions. The bound takes nothing of the functions but the model above:
// the vector kernels (vector_solution.hpp), whose functions follow it, form the same two forms
// from their own sin, cos and tan, take the far form's acos from their own, and find step 4's
// candidates for a form below 2^-20 in their lanes (near_steps), which then end in the scalar
// acos of the definition (solve_near_candidates) where there are two, or through their own
// acos with step 5's margins where there is one; each of their answers is as certain as this
// solution's.
#pragma once

#include "geo/geo.hpp"
#include "geo/scalar_math.hpp"

namespace tarvek {

// Below it a form takes step 4.
constexpr double near_form = 0x1p-20;

// The distance's form near +-1 below 2^-20: y the form of the distance from side (1 or -1).
// Sets the distance fields of result and returns true where step 4 is certain of them.
bool solve_near_distance(double y, double side, PairResult& result);

// Step 4's last part: the candidates k from first to last (near_steps) of the form from side,
// each solved by the scalar acos. Sets the distance fields of result and returns true where
// there is one candidate, or two that print the same.
bool solve_near_candidates(double first, double last, double side, PairResult& result);

// A margin on a value in tenths, with the rounding of ten times a value below 2^18: of a
// double, or of each lane of a kernel's vector (inlined: a copy left out of line in a kernel's
// file, compiled for its instructions, could be the one every kernel calls).
template <typename Real> [[gnu::always_inline]] constexpr Real tenths_margin(Real margin) {
    return (10 * margin + 0x1p-36) * (1 + 0x1p-20);
}

// The error bound above, term by term (u = 2^-53), for this solution and the vector kernels.
namespace fast_bound {

constexpr double u = 0x1p-53;
constexpr double moved_angles = 0x1p-49;  // step 1: the angles the forms are exact for
constexpr double form_relative = 0x1p-45; // step 2: rho
constexpr double extended_sum = 0x1p-57;  // eps_x
// Slack for the rounding of the bounds' own arithmetic.
constexpr double slack = 1 + 0x1p-20;

// The margins of the three distance fields where the two ways' angles differ by at most
// radians: the miles, each way's angle rounded once times the radius (below 2^14: 2^-39 for
// the two); the nautical miles and kilometres, monotone in the miles and rounded once more;
// and each in tenths as clear_of_half takes it (tenths_margin). Steps 3 and 5 differ only in
// the angles.
struct DistanceMargins {
    double miles;
    double nautical_miles;
    double kilometres;
    double miles_tenths;
    double nautical_tenths;
    double kilometre_tenths;
};
constexpr DistanceMargins distance_margins(double radians) {
    const double miles = (earth_radius_miles * radians + 0x1p-39) * slack;
    const double nautical_miles = (miles * nautical_miles_per_mile + 0x1p-39) * slack;
    const double kilometres = (miles / miles_per_kilometre + 0x1p-38) * slack;
    return {miles,
            nautical_miles,
            kilometres,
            tenths_margin(miles),
            tenths_margin(nautical_miles),
            tenths_margin(kilometres)};
}

// Step 3: c against c_ext, the slope of acos, and the angles of the far form's acos at both
// ends (16 ulps of an angle below 4, and the argument error's share).
constexpr double far_c_error = (form_relative * (1 + 0x1p-43) + moved_angles * (1 + moved_angles) +
                                u / 2 + extended_sum + u / 2) *
                               slack;
constexpr double far_acos_slope = 0x1p10 * (1 + 0x1p-24);
constexpr double acos_error = 16 * 0x1p-51 + 0x1p-60 * far_acos_slope;
constexpr DistanceMargins far_margins =
    distance_margins(far_acos_slope * far_c_error + 2 * acos_error);
static_assert(far_margins.kilometre_tenths < 1e-5, "the margins keep fallbacks rare");

// Step 5: the slope of acos at a candidate, 16 ulps of an angle below 4 with the argument's
// share, and two acos.
constexpr double near_acos_slope = 0x1p27;
constexpr double near_acos_error = 16 * 0x1p-51 + 0x1p-60 * near_acos_slope;
constexpr DistanceMargins near_margins = distance_margins(2 * near_acos_error);
static_assert(near_margins.kilometre_tenths < 1e-4, "the near margins keep fallbacks rare");

} // namespace fast_bound

// Below, Math is a kernel's lanes (vector_math.hpp) or ScalarMath (scalar_math.hpp): the same
// roundings in the same order on a vector's lanes or on one double, so that a kernel's lanes
// decide as solve_fast decides.

// The two forms of 1 - c and 1 + c from the course's functions.
template <typename Math> struct DistanceForms {
    typename Math::doubles one_minus_c;
    typename Math::doubles one_plus_c;
};
template <typename Math>
[[gnu::always_inline]] inline DistanceForms<Math>
distance_forms(typename Math::doubles tan_h, typename Math::doubles sin_s,
               typename Math::doubles cos_s, typename Math::doubles sin_d,
               typename Math::doubles cos_d) {
    using doubles = typename Math::doubles;
    const doubles tan2_h = tan_h * tan_h;
    const doubles cos2_h = 1.0 / (1.0 + tan2_h);
    const doubles sin2_h = tan2_h * cos2_h;
    const doubles sin2_s = sin_s * sin_s;
    const doubles cos2_s = cos_s * cos_s;
    const doubles sin2_d = sin_d * sin_d;
    const doubles cos2_d = cos_d * cos_d;
    return {2 * (sin2_d + (sin2_s - sin2_d) * sin2_h), 2 * (cos2_s + (cos2_d - cos2_s) * cos2_h)};
}

// Step 3's cosine: from the smaller form.
template <typename Math>
[[gnu::always_inline]] inline typename Math::doubles far_cosine(const DistanceForms<Math>& forms) {
    return Math::select(forms.one_minus_c <= forms.one_plus_c, 1 - forms.one_minus_c,
                        forms.one_plus_c - 1);
}

// Step 4's candidates of the form y: the first and the last k of 1 - k 2^-53 (or -1 + k 2^-53)
// the bound allows.
template <typename Math> struct NearSteps {
    typename Math::doubles first;
    typename Math::doubles last;
};
template <typename Math>
[[gnu::always_inline]] inline NearSteps<Math> near_steps(typename Math::doubles y) {
    using namespace fast_bound;
    using doubles = typename Math::doubles;
    // The doubles next to 1 and -1 are 2^-53 apart; the bounds' own rounding, in steps.
    constexpr double steps_per_unit = 0x1p53;
    constexpr double step_slack = 0x1p-10;
    const doubles moved = (Math::sqrt(y * (2 + 0x1p-40)) + moved_angles) * moved_angles * slack;
    const doubles high =
        ((y * (1 + 2 * form_relative) + moved + extended_sum) * steps_per_unit + step_slack);
    const doubles low =
        ((y * (1 - form_relative) - moved - extended_sum) * steps_per_unit - step_slack);
    return {Math::at_least_zero(Math::ceil(low - 0.5)), Math::floor(high + 0.5)};
}

// Step 4's candidate k of the form from side (1 or -1): side * (1 - k 2^-53), exact for these k.
template <typename Math>
[[gnu::always_inline]] inline typename Math::doubles near_candidate(typename Math::doubles k,
                                                                    typename Math::doubles side) {
    constexpr double step_near_one = 0x1p-53;
    return side * (1 - k * step_near_one);
}

// Whether ten times value lies more than margin from a half, so that every value within
// margin / 10 of it prints the same tenth: the rounded product lies on the same side of each
// half-integer as the exact one (halves below 2^52 are doubles). NaN fails.
template <typename Math, typename Margin>
[[gnu::always_inline]] inline typename Math::masks clear_of_half(typename Math::doubles value,
                                                                 Margin margin) {
    const typename Math::doubles tenths = value * 10;
    const typename Math::masks in_range = (tenths >= 0.0) & (tenths < 1e9);
    const typename Math::doubles whole = Math::trunc(Math::select(in_range, tenths, 0.0));
    return in_range & (Math::fabs(tenths - whole - 0.5) > margin);
}

// Whether two values, each clear of its half (clear_of_half), print the same tenth: ten times
// each, rounded, lies on the side of the half its exact value does, and adding 0.5 is exact
// below 2^52.
template <typename Math>
[[gnu::always_inline]] inline typename Math::masks same_tenth(typename Math::doubles a,
                                                              typename Math::doubles b) {
    return Math::floor(a * 10 + 0.5) == Math::floor(b * 10 + 0.5);
}

// Whether the distance fields print the digits of every value within their margins (in tenths,
// tenths_margin) of them: step 3's margins, or step 5's.
template <typename Math, typename Margin>
[[gnu::always_inline]] inline typename Math::masks
distance_fields_clear(typename Math::doubles miles, typename Math::doubles nautical_miles,
                      typename Math::doubles kilometres, Margin miles_margin,
                      Margin nautical_margin, Margin kilometre_margin) {
    return clear_of_half<Math>(miles, miles_margin) &
           clear_of_half<Math>(nautical_miles, nautical_margin) &
           clear_of_half<Math>(kilometres, kilometre_margin);
}

// Step 3: whether the distance fields, from a far form, print the extended solution's digits.
template <typename Math>
[[gnu::always_inline]] inline typename Math::masks
far_distance_certain(typename Math::doubles miles, typename Math::doubles nautical_miles,
                     typename Math::doubles kilometres) {
    using namespace fast_bound;
    return distance_fields_clear<Math>(miles, nautical_miles, kilometres, far_margins.miles_tenths,
                                       far_margins.nautical_tenths, far_margins.kilometre_tenths);
}

// Solves the pair into result and returns true when every printed digit is certain to be the
// extended solution's; returns false (result unspecified) when the pair must go the extended
// way. Never reports the computation error: any pair that could fail goes the extended way.
bool solve_fast(double lat1, double lon1, double lat2, double lon2, PairResult& result);

} // namespace tarvek
