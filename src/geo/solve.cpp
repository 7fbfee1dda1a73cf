/*
 * Sets the course before trying the distance, so a failed distance returns 0 with the three
 * distance fields untouched.
 */
#include "geo/geo.hpp"

namespace tarvek {

int solve_extended(double lat1, double lon1, double lat2, double lon2, PairResult& result) {
    result.course = initial_course(lat1, lon1, lat2, lon2);
    const double miles = great_circle_miles(lat1, lon1, lat2, lon2);
    if (miles == distance_failure_miles) {
        return 0;
    }
    set_distance(result, miles);
    return 1;
}

} // namespace tarvek
