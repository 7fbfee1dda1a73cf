// Great-circle solution: course, distance and units of one evaluated pair.
#pragma once

#include "coords/per_thread.hpp"

namespace tarvek {

// The results of the last successful evaluation.
struct PairResult {
    double miles;          // the great-circle distance in statute miles
    double nautical_miles; // miles * nautical_miles_per_mile, rounded once
    double kilometres;     // miles / miles_per_kilometre, rounded once
    double course;         // degrees clockwise from true north, above 0 up to 360
};

// Filled by every successful evaluate_pair.
extern TARVEK_PER_THREAD PairResult pair_result;

// Angles in radians, the doubles nearest the real ones (pi/2 falls 6.1e-17 short).
constexpr double pi = 3.141592653589793;
constexpr double two_pi = 6.283185307179586;
constexpr double half_pi = 1.5707963267948966;

// The sphere of the DOS program, and its conversion factors.
constexpr double earth_radius_miles = 3956.5525;
constexpr double nautical_miles_per_mile = 0.868976241;
// Kilometres are miles divided by this, not miles times 1.609344.
constexpr double miles_per_kilometre = 0.6215;
// Returned by great_circle_miles when the cosine of the central angle is out of range.
constexpr double distance_failure_miles = -1.0;

// Reads the coordinate texts and solves the pair. Returns 1 with pair_result filled, or 0
// with error_message set.
int evaluate_pair();

// What the course computes on its way that the distance can use again: the functions of half
// the longitude difference and of the half-sum and half-difference of the colatitudes.
struct CourseTerms {
    double h;     // half the longitude difference, the short way round; always set
    bool general; // false when an opposite or the same meridian returned before the rest
    double tan_h; // tan(h)
    double sin_s; // the half-sum of the colatitudes
    double cos_s;
    double sin_d; // the half-difference
    double cos_d;
};

// Initial course in degrees from point 1 to point 2; arguments in radians. When terms is given,
// it is filled on the way; the course is the same either way, computed by the same code.
double initial_course(double lat1, double lon1, double lat2, double lon2,
                      CourseTerms* terms = nullptr);

// Great-circle distance in statute miles, or distance_failure_miles.
double great_circle_miles(double lat1, double lon1, double lat2, double lon2);

// The solution as defined: initial_course, great_circle_miles and the units, with the distance
// in extended precision. Returns 1 with result filled, or 0 when the distance fails.
int solve_extended(double lat1, double lon1, double lat2, double lon2, PairResult& result);

} // namespace tarvek
