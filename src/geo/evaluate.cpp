#include "coords/coords.hpp"
#include "geo/fast_solution.hpp"
#include "geo/geo.hpp"

#ifndef TARVEK_EXTENDED_ONLY
#define TARVEK_EXTENDED_ONLY 0
#endif

namespace tarvek {

TARVEK_PER_THREAD PairResult pair_result;

namespace {

// True in the benchmark's build of the program as it was before the fast solution: every pair
// goes the extended way.
constexpr bool extended_only = TARVEK_EXTENDED_ONLY != 0;

constexpr const char* computation_error_message = "Unknown computation error";

} // namespace

int solve_extended(double lat1, double lon1, double lat2, double lon2, PairResult& result) {
    result.course = initial_course(lat1, lon1, lat2, lon2);
    result.miles = great_circle_miles(lat1, lon1, lat2, lon2);
    if (result.miles == distance_failure_miles) {
        return 0;
    }
    result.nautical_miles = result.miles * nautical_miles_per_mile;
    result.kilometres = result.miles / miles_per_kilometre;
    return 1;
}

int evaluate_pair() {
    if (read_slots() == 0) {
        return 0;
    }
    const PointPair& p = point_pair;
    if (!extended_only && solve_fast(p.lat1, p.lon1, p.lat2, p.lon2, pair_result)) {
        return 1;
    }
    if (solve_extended(p.lat1, p.lon1, p.lat2, p.lon2, pair_result) == 0) {
        error_message = computation_error_message;
        return 0;
    }
    return 1;
}

} // namespace tarvek
