#include "geo/geo.hpp"
#include "geo/long_double_check.hpp"
#include "geo/point_pair.hpp"

#include <cmath>

namespace tarvek {
namespace {

constexpr double due_north_degrees = 360.0;
constexpr double due_south_degrees = 180.0;

// The route over a pole: due north or due south, decided by which pole is nearer the route.
double opposite_meridian_course(double lat1, double lat2) {
    if (lat1 < 0.0) {
        if (lat2 < 0.0) {
            return due_south_degrees;
        }
        return std::fabs(lat1) <= lat2 ? due_north_degrees : due_south_degrees;
    }
    if (lat2 >= 0.0) {
        return due_north_degrees;
    }
    return std::fabs(lat2) >= lat1 ? due_south_degrees : due_north_degrees;
}

// Napier's analogies on the triangle of the north pole and the two points, away from the
// special meridians.
double formula_course(double lon1, double lon2, const CourseAngles& g, const CourseTerms& t) {
    // Each chain runs left to right in extended precision and is rounded once.
    const auto t1 = static_cast<double>(1.0L / t.tan_h * t.sin_d / t.sin_s);
    const auto t2 = static_cast<double>(1.0L / t.tan_h * t.cos_d / t.cos_s);

    double p = std::atan(t2);
    // The half-sum of the base angles lies in the quadrant of the half-sum of the sides; the
    // sign of the computed cosine decides, since a test on the latitudes can disagree with it
    // in the last bit.
    if (t.cos_s < 0.0) {
        p += pi;
    }
    const double q = std::atan(t1);
    double course = (p + q) * degrees_per_radian;

    if ((lon1 > lon2 && !g.crossed) || (lon1 < lon2 && g.crossed)) {
        course = 360.0 - course;
    }
    if (course > 360.0) {
        course -= 360.0;
    }
    return course;
}

} // namespace

// The one place the terms are computed: the fast distance's bound takes them to be the very
// doubles the course uses. g++ takes the sine and cosine of one angle from one sincos where the
// C library has it.
CourseTerms course_terms(const CourseAngles& g) {
    return {std::tan(g.h), std::sin(g.s), std::cos(g.s), std::sin(g.d), std::cos(g.d)};
}

CourseAngles course_angles(double lat1, double lon1, double lat2, double lon2) {
    bool crossed = false;
    double delta = std::fabs(lon1 - lon2);
    if (delta > pi) {
        delta = two_pi - delta;
        crossed = true;
    }
    // The colatitudes.
    const double a = half_pi - lat1;
    const double b = half_pi - lat2;
    return {delta, crossed, delta / 2, (a + b) / 2, (b - a) / 2};
}

double initial_course(double lat1, double lon1, double lat2, double lon2, CourseTerms* terms) {
    const CourseAngles g = course_angles(lat1, lon1, lat2, lon2);
    // The fast distance needs them on the special meridians too, where the course does not.
    if (terms != nullptr) {
        *terms = course_terms(g);
    }
    if (std::fabs(g.delta - pi) < opposite_meridian_tolerance_radians) {
        return opposite_meridian_course(lat1, lat2);
    }
    if (g.h == 0.0) {
        return lat1 <= lat2 ? due_north_degrees : due_south_degrees;
    }
    return formula_course(lon1, lon2, g, terms != nullptr ? *terms : course_terms(g));
}

} // namespace tarvek
