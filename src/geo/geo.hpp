// Great-circle solution: course, distance and units of one evaluated pair.
#pragma once

#include "coords/per_thread.hpp"

namespace tarvek {

// The results of the last successful evaluation.
struct PairResult {
    double miles;          // statute miles
    double nautical_miles; // nautical miles
    double kilometres;     // kilometres
    double course;         // degrees clockwise from true north, above 0 up to 360
};

// Filled by every successful evaluate_pair.
extern TARVEK_PER_THREAD PairResult pair_result;

// Sphere radius in statute miles.
constexpr double earth_radius_miles = 3956.5525;
constexpr double nautical_miles_per_mile = 0.868976241;
// Kilometres are miles divided by this, not miles times 1.609344.
constexpr double miles_per_kilometre = 0.6215;
// Returned by great_circle_miles when the cosine of the central angle is out of range.
constexpr double distance_failure_miles = -1.0;

// Reads the coordinate texts and solves the pair. Returns 1 with pair_result filled, or 0
// with error_message set.
int evaluate_pair();

// Initial course in degrees from point 1 to point 2; arguments in radians.
double initial_course(double lat1, double lon1, double lat2, double lon2);

// Great-circle distance in statute miles, or distance_failure_miles.
double great_circle_miles(double lat1, double lon1, double lat2, double lon2);

} // namespace tarvek
