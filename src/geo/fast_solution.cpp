#include "geo/fast_solution.hpp"

#include "geo/geo.hpp"

#include <cmath>
#include <cstdint>

namespace tarvek {
namespace {

// The error bound of the header, term by term (u = 2^-53).
constexpr double u = 0x1p-53;
constexpr double moved_angles = 0x1p-49;  // step 1: the angles the forms are exact for
constexpr double form_relative = 0x1p-45; // step 2: rho
constexpr double extended_sum = 0x1p-57;  // eps_x
// Slack for the rounding of the bounds' own arithmetic.
constexpr double slack = 1 + 0x1p-20;

// Step 3: c against c_ext, the slope of acos, the miles and the three field margins.
constexpr double far_c_error = (form_relative * (1 + 0x1p-43) + moved_angles * (1 + moved_angles) +
                                u / 2 + extended_sum + u / 2) *
                               slack;
constexpr double far_acos_slope = 0x1p10 * (1 + 0x1p-24);
// 16 ulps of an angle below 4, and the argument error's share.
constexpr double acos_error = 16 * 0x1p-51 + 0x1p-60 * far_acos_slope;
constexpr double far_miles_margin =
    (earth_radius_miles * (far_acos_slope * far_c_error + 2 * acos_error) + 0x1p-39) * slack;
constexpr double far_nautical_margin =
    (far_miles_margin * nautical_miles_per_mile + 0x1p-39) * slack;
constexpr double far_kilometre_margin = (far_miles_margin / miles_per_kilometre + 0x1p-38) * slack;
constexpr double miles_tenths_margin = tenths_margin(far_miles_margin);
constexpr double nautical_tenths_margin = tenths_margin(far_nautical_margin);
constexpr double kilometre_tenths_margin = tenths_margin(far_kilometre_margin);
static_assert(kilometre_tenths_margin < 1e-5, "the margins keep fallbacks rare");

// Step 4: the doubles next to 1 and -1 are 2^-53 apart.
constexpr double step_near_one = 0x1p-53;
constexpr double steps_per_unit = 0x1p53;
// The rounding of the candidate bounds, in steps.
constexpr double step_slack = 0x1p-10;

} // namespace

// The rounded product lies on the same side of each half-integer as the exact one (halves
// below 2^52 are doubles).
bool clear_of_half(double value, double margin) {
    const double tenths = value * 10;
    if (!(tenths >= 0.0 && tenths < 1e9)) {
        return false;
    }
    const double fraction = tenths - static_cast<double>(static_cast<std::int64_t>(tenths));
    return std::fabs(fraction - 0.5) > margin;
}

namespace {

// The tenths a non-negative value prints, or -1 when ten times it rounds to a half, where the
// exact value decides and only the extended way tells.
std::int64_t printed_tenths(double value) {
    const double tenths = value * 10;
    if (!(tenths >= 0.0 && tenths < 1e9)) {
        return -1;
    }
    const auto whole = static_cast<std::int64_t>(tenths);
    const double fraction = tenths - static_cast<double>(whole);
    if (fraction == 0.5) {
        return -1;
    }
    return whole + (fraction > 0.5 ? 1 : 0);
}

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
    const double moved = (std::sqrt(y * (2 + 0x1p-40)) + moved_angles) * moved_angles * slack;
    const double high =
        ((y * (1 + 2 * form_relative) + moved + extended_sum) * steps_per_unit + step_slack);
    const double low =
        ((y * (1 - form_relative) - moved - extended_sum) * steps_per_unit - step_slack);
    const double first = std::fmax(0.0, std::ceil(low - 0.5));
    const double last = std::floor(high + 0.5);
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
    return same_print(result, other);
}

bool far_distance_certain(const PairResult& result) {
    return clear_of_half(result.miles, miles_tenths_margin) &&
           clear_of_half(result.nautical_miles, nautical_tenths_margin) &&
           clear_of_half(result.kilometres, kilometre_tenths_margin);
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

    if (one_minus_c < near_form) [[unlikely]] {
        return solve_near_distance(one_minus_c, 1.0, result);
    }
    if (one_plus_c < near_form) [[unlikely]] {
        return solve_near_distance(one_plus_c, -1.0, result);
    }
    const double c = one_minus_c <= one_plus_c ? 1 - one_minus_c : one_plus_c - 1;
    set_distance(result, arc_miles(c));
    return far_distance_certain(result);
}

} // namespace tarvek
