#include "coords/coords.hpp"
#include "geo/geo.hpp"

namespace tarvek {

TARVEK_PER_THREAD PairResult pair_result;

int evaluate_pair() {
    if (read_slots() == 0) {
        return 0;
    }
    const PointPair& p = point_pair;
    pair_result.course = initial_course(p.lat1, p.lon1, p.lat2, p.lon2);
    pair_result.miles = great_circle_miles(p.lat1, p.lon1, p.lat2, p.lon2);
    if (pair_result.miles == distance_failure_miles) {
        error_message = "Unknown computation error";
        return 0;
    }
    pair_result.nautical_miles = pair_result.miles * nautical_miles_per_mile;
    pair_result.kilometres = pair_result.miles / miles_per_kilometre;
    return 1;
}

} // namespace tarvek
