/*
 * Bounds in degrees how far a kernel's course can lie from initial_course's, then uses that bound
 * to decide whether both print the same tenth.
 */
#include "geo/course_certificate.hpp"

#include "geo/fast_solution.hpp"
#include "geo/point_pair.hpp"

#include <cmath>
#include <limits>

namespace tarvek {

double course_error_degrees(const CourseValues& v) {
    const double p = course_argument_error;
    const double r_t = p * (1 + v.tan_h * v.tan_h) / v.tan_h;
    const double r_ss = p * std::fabs(v.cos_s / v.sin_s);
    const double r_cs = p * std::fabs(v.sin_s / v.cos_s);
    // When d is zero both ways get a sine of exactly 0, so the term drops out; the quotient would
    // be infinite and reject the lane.
    const double r_sd = v.d_is_zero ? 0.0 : p * std::fabs(v.cos_d / v.sin_d);
    const double r_cd = p * std::fabs(v.sin_d / v.cos_d);
    const double e_w = r_t + r_cs + r_cd + course_fixed_relative;
    const double e_x = r_t + r_ss + r_sd + course_fixed_relative;
    // NaN fails here too.
    if (!(e_w <= course_largest_relative && e_x <= course_largest_relative)) {
        // No before_west exceeds infinity, so course_certain then returns false.
        return std::numeric_limits<double>::infinity();
    }
    const double radians = (e_w + e_x) * course_second_order + course_fixed_radians;
    return (degrees_per_radian * (radians + 0x1p-50) + 0x1p-43) * course_bound_slack;
}

bool course_certain(double course, double before_west, double error) {
    return before_west > error && clear_of_half(course, tenths_margin(error));
}

} // namespace tarvek
