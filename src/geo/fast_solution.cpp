/*
 * Solves a pair in doubles and refuses whenever a printed tenth is in doubt. The terms
 * initial_course computes give two forms, the distances of the central cosine from 1 and from -1.
 * A small form goes through a short list of candidate cosines, while other pairs take one arc
 * cosine and a margin test.
 */
#include "geo/fast_solution.hpp"

#include "geo/geo.hpp"

#include <cmath>
#include <cstdint>

namespace tarvek {
namespace {

using namespace fast_bound;

// Step 4: the doubles next to 1 and -1 are 2^-53 apart.
constexpr double step_near_one = 0x1p-53;

// near_steps on a double.
struct ScalarSteps {
    static double sqrt(double x) { return std::sqrt(x); }
    static double ceil(double x) { return std::ceil(x); }
    static double floor(double x) { return std::floor(x); }
    static double at_least_zero(double x) { return std::fmax(0.0, x); }
};

} // namespace

namespace {

// The tenths a non-negative value prints, or -1 when ten times it rounds to a half, where the
// exact value decides and only the extended way tells.
std::int64_t printed_tenths(double value) {
    const double tenths = value * 10;
    // NaN fails this test as well, and the upper limit keeps the cast to an integer in range.
    if (!(tenths >= 0.0 && tenths < 1e9)) {
        return -1;
    }
    const auto whole = static_cast<std::int64_t>(tenths);
    const double fraction = tenths - static_cast<double>(whole);
    if (fraction == 0.5) {
        return -1;
    }
    // For example, 12.34 gives 123.4 and prints as 123 tenths, while 12.37 gives 123.7 and prints
    // as 124.
    return whole + (fraction > 0.5 ? 1 : 0);
}

// Only a needs the sign checks: once its tenths are non-negative, equality rules out -1 for b.
bool same_print(const PairResult& a, const PairResult& b) {
    const std::int64_t miles = printed_tenths(a.miles);
    const std::int64_t nautical = printed_tenths(a.nautical_miles);
    const std::int64_t kilometres = printed_tenths(a.kilometres);
    return miles >= 0 && nautical >= 0 && kilometres >= 0 && miles == printed_tenths(b.miles) &&
           nautical == printed_tenths(b.nautical_miles) &&
           kilometres == printed_tenths(b.kilometres);
}

} // namespace

bool solve_near_distance(double y, double side, PairResult& result) {
    // With y = 0 both ends come out as 0, a single candidate; with y = 1.5 * 2^-53 they are 1 and
    // 2.
    const NearSteps<double> steps = near_steps<ScalarSteps>(y);
    return solve_near_candidates(steps.first, steps.last, side, result);
}

bool solve_near_candidates(double first, double last, double side, PairResult& result) {
    // Written as a negation so that a NaN end is refused too.
    if (!(last - first <= 1.0)) {
        return false;
    }
    // side * (1 - k 2^-53) is exact for these k.
    set_distance(result, arc_miles(side * (1 - first * step_near_one)));
    if (last == first) {
        return true;
    }
    PairResult other{};
    set_distance(other, arc_miles(side * (1 - last * step_near_one)));
    // The result keeps the first candidate's fields, which serve for either one when the prints
    // agree.
    return same_print(result, other);
}

bool solve_fast(double lat1, double lon1, double lat2, double lon2, PairResult& result) {
    CourseTerms t;
    result.course = initial_course(lat1, lon1, lat2, lon2, &t);

    const double tan2_h = t.tan_h * t.tan_h;
    const double cos2_h = 1.0 / (1.0 + tan2_h);
    const double sin2_h = tan2_h * cos2_h;
    const double sin2_s = t.sin_s * t.sin_s;
    const double cos2_s = t.cos_s * t.cos_s;
    const double sin2_d = t.sin_d * t.sin_d;
    const double cos2_d = t.cos_d * t.cos_d;
    const double one_minus_c = 2 * (sin2_d + (sin2_s - sin2_d) * sin2_h);
    const double one_plus_c = 2 * (cos2_s + (cos2_d - cos2_s) * cos2_h);

    // The near forms must branch off before the arc cosine below, whose slope near 1 and -1 is too
    // steep for the fixed margins.
    if (one_minus_c < near_form) [[unlikely]] {
        return solve_near_distance(one_minus_c, 1.0, result);
    }
    if (one_plus_c < near_form) [[unlikely]] {
        return solve_near_distance(one_plus_c, -1.0, result);
    }
    // Starting from the smaller form keeps the absolute error small: forms 0.5 and 1.5 give c = 1
    // - 0.5 = 0.5.
    const double c = one_minus_c <= one_plus_c ? 1 - one_minus_c : one_plus_c - 1;
    set_distance(result, arc_miles(c));
    return far_distance_certain(result.miles, result.nautical_miles, result.kilometres);
}

} // namespace tarvek
