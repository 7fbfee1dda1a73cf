// Great-circle solution: course, distance and units of one evaluated pair.
#pragma once

#include "geo/scalar_math.hpp"

#include <cmath>

namespace tarvek {

// The solution of one pair.
struct PairResult {
    double miles;          // the great-circle distance in statute miles
    double nautical_miles; // miles * nautical_miles_per_mile, rounded once
    double kilometres;     // miles / miles_per_kilometre, rounded once
    double course;         // degrees clockwise from true north, from 0 up to 360
};

// Angles in radians, the doubles nearest the real ones (pi/2 falls 6.1e-17 short).
constexpr double pi = 3.141592653589793;
constexpr double two_pi = 6.283185307179586;
constexpr double half_pi = 1.5707963267948966;

// Typed longitudes 180 degrees apart differ by pi - 3.8e-10 after conversion; this catches them.
constexpr double opposite_meridian_tolerance_radians = 1e-9;

// The sphere of the DOS program, and its conversion factors.
constexpr double earth_radius_miles = 3956.5525;
constexpr double nautical_miles_per_mile = 0.868976241;
// Kilometres are miles divided by this, not miles times 1.609344.
constexpr double miles_per_kilometre = 0.6215;
// Returned by great_circle_miles when the cosine of the central angle is out of range.
constexpr double distance_failure_miles = -1.0;

// The miles of the arc whose cosine is c: the last step of the distance in both solutions, so
// that a cosine known exactly gives the very double of the definition.
inline double arc_miles(double c) {
    return std::acos(c) * earth_radius_miles;
}

// The distance fields of result from its miles, each unit rounded once. Inline: the fast
// solution sets them once or twice a pair.
inline void set_distance(PairResult& result, double miles) {
    result.miles = miles;
    result.nautical_miles = miles * nautical_miles_per_mile;
    result.kilometres = miles / miles_per_kilometre;
}

// The functions of the course's angles (course_angles.hpp), in a kernel's lanes or of one pair
// (CourseTerms): what the course computes and the fast distance uses again.
template <typename Math> struct TermLanes {
    typename Math::doubles tan_h;
    typename Math::doubles sin_s;
    typename Math::doubles cos_s;
    typename Math::doubles sin_d;
    typename Math::doubles cos_d;
};
using CourseTerms = TermLanes<ScalarMath>;

// Initial course in degrees from point 1 to point 2; arguments in radians. When terms is given,
// it is filled with the course's terms, also on the meridians where the course itself needs
// none; the course is the same either way.
double initial_course(double lat1, double lon1, double lat2, double lon2,
                      CourseTerms* terms = nullptr);

// The cosine of the central angle, summed in extended precision and rounded once: the argument
// of the distance's acos.
double central_cosine(double lat1, double lon1, double lat2, double lon2);

// Great-circle distance in statute miles, or distance_failure_miles.
double great_circle_miles(double lat1, double lon1, double lat2, double lon2);

// The solution as defined: initial_course, great_circle_miles and the units, with the distance
// in extended precision. Returns 1 with result filled, or 0 when the distance fails.
int solve_extended(double lat1, double lon1, double lat2, double lon2, PairResult& result);

// How solve_pair answered.
enum class Solved {
    fast,     // the fast solution was certain of every printed digit
    extended, // the extended solution, where the fast one declined
    failed,   // the distance failed; result is not to be used
};

// The solution of a pair as the program takes it: the fast one where it answers, the extended
// one elsewhere, and for every pair in the benchmark's build of the program as it was before
// the fast solution.
Solved solve_pair(double lat1, double lon1, double lat2, double lon2, PairResult& result);

} // namespace tarvek
