#include "geo/course_angles.hpp"
#include "geo/geo.hpp"
#include "geo/long_double_check.hpp"
#include "geo/point_pair.hpp"

#include <cmath>

namespace tarvek {
namespace {

// Napier's analogies on the triangle of the north pole and the two points, away from the
// special meridians.
double formula_course(const CourseAngles& g, const CourseTerms& t) {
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

    if (g.west != 0) {
        course = 360.0 - course;
    }
    if (course > 360.0) {
        course -= 360.0;
    }
    return course;
}

} // namespace

// The one place a pair's terms are computed, the kernels' own on one double: the fast
// distance's bound takes them to be the very doubles the course uses.
CourseTerms course_terms(const CourseAngles& g) {
    return term_lanes<ScalarMath>(g);
}

CourseAngles course_angles(double lat1, double lon1, double lat2, double lon2) {
    return course_angle_lanes<ScalarMath>(PointPair{lat1, lon1, lat2, lon2});
}

double initial_course(double lat1, double lon1, double lat2, double lon2, CourseTerms* terms) {
    const CourseAngles g = course_angles(lat1, lon1, lat2, lon2);
    // The fast distance needs them on the special meridians too, where the course does not.
    // Taken in one place for both, where g++ finds each sine beside its cosine (one sincos).
    const CourseTerms t = course_terms(g);
    if (terms != nullptr) {
        *terms = t;
    }
    const SpecialLanes<ScalarMath> special =
        special_meridian_lanes<ScalarMath>(PointPair{lat1, lon1, lat2, lon2}, g);
    if (special.special != 0) {
        return special.course;
    }
    return formula_course(g, t);
}

} // namespace tarvek
