/*
 * Solves the current point pair, trying double arithmetic first and extended precision where that
 * is not certain. A zero from evaluate_pair means that reading or solving failed; error_message is
 * set here only for solving.
 */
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
    // The course is stored before the distance can fail, so a return of 0 leaves a new course
    // beside unchanged distance fields.
    result.course = initial_course(lat1, lon1, lat2, lon2);
    const double miles = great_circle_miles(lat1, lon1, lat2, lon2);
    if (miles == distance_failure_miles) {
        return 0;
    }
    set_distance(result, miles);
    return 1;
}

Solved solve_pair(double lat1, double lon1, double lat2, double lon2, PairResult& result) {
    // A refused fast attempt may leave fields behind; solve_extended overwrites them unless it
    // fails.
    if (!extended_only && solve_fast(lat1, lon1, lat2, lon2, result)) {
        return Solved::fast;
    }
    return solve_extended(lat1, lon1, lat2, lon2, result) != 0 ? Solved::extended : Solved::failed;
}

int evaluate_pair() {
    if (read_slots() == 0) {
        return 0;
    }
    const PointPair& p = point_pair;
    if (solve_pair(p.lat1, p.lon1, p.lat2, p.lon2, pair_result) == Solved::failed) {
        error_message = computation_error_message;
        return 0;
    }
    return 1;
}

} // namespace tarvek
