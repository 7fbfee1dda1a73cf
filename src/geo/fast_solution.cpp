/*
 * Solves a pair in doubles and reports whether its printed digits are certain. The course comes
 * first because it also yields the function values both distance forms are built from. A form near
 * zero becomes one or two candidate cosines, compared as printed; otherwise one cosine's fields
 * are tested against margins. Fields may be written before a false return.
 */
#include "geo/fast_solution.hpp"

#include "geo/geo.hpp"

#include <cmath>
#include <cstdint>

namespace tarvek {
namespace {

// The tenths a non-negative value prints, or -1 when ten times it rounds to a half, where the
// exact value decides and only the extended way tells.
std::int64_t printed_tenths(double value) {
    const double tenths = value * 10;
    // Written negated so that NaN also gives -1; the upper limit keeps the cast below in range.
    if (!(tenths >= 0.0 && tenths < 1e9)) {
        return -1;
    }
    const auto whole = static_cast<std::int64_t>(tenths);
    const double fraction = tenths - static_cast<double>(whole);
    // For example 0.25 gives 2.5 and so -1, while 1.26 gives 12.6 and so 13.
    if (fraction == 0.5) {
        return -1;
    }
    return whole + (fraction > 0.5 ? 1 : 0);
}

bool same_print(const PairResult& a, const PairResult& b) {
    const std::int64_t miles = printed_tenths(a.miles);
    const std::int64_t nautical = printed_tenths(a.nautical_miles);
    const std::int64_t kilometres = printed_tenths(a.kilometres);
    // Checking a's tenths for -1 is enough, since equality then rules it out for b.
    return miles >= 0 && nautical >= 0 && kilometres >= 0 && miles == printed_tenths(b.miles) &&
           nautical == printed_tenths(b.nautical_miles) &&
           kilometres == printed_tenths(b.kilometres);
}

} // namespace

bool solve_near_distance(double y, double side, PairResult& result) {
    const NearSteps<ScalarMath> steps = near_steps<ScalarMath>(y);
    return solve_near_candidates(steps.first, steps.last, side, result);
}

bool solve_near_candidates(double first, double last, double side, PairResult& result) {
    // Three or more candidates, or a NaN bound, end here with the distance fields untouched.
    if (!(last - first <= 1.0)) {
        return false;
    }
    set_distance(result, arc_miles(near_candidate<ScalarMath>(first, side)));
    if (last == first) {
        return true;
    }
    PairResult other{};
    set_distance(other, arc_miles(near_candidate<ScalarMath>(last, side)));
    return same_print(result, other);
}

bool solve_fast(double lat1, double lon1, double lat2, double lon2, PairResult& result) {
    CourseTerms t;
    result.course = initial_course(lat1, lon1, lat2, lon2, &t);

    const DistanceForms<ScalarMath> forms =
        distance_forms<ScalarMath>(t.tan_h, t.sin_s, t.cos_s, t.sin_d, t.cos_d);
    // The forms sum to 2, so at most one can be this small.
    if (forms.one_minus_c < near_form) [[unlikely]] {
        return solve_near_distance(forms.one_minus_c, 1.0, result);
    }
    if (forms.one_plus_c < near_form) [[unlikely]] {
        return solve_near_distance(forms.one_plus_c, -1.0, result);
    }
    set_distance(result, arc_miles(far_cosine(forms)));
    return far_distance_certain<ScalarMath>(result.miles, result.nautical_miles,
                                            result.kilometres) != 0;
}

} // namespace tarvek
