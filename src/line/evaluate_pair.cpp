/*
 * Reads one pair's texts, then solves it; the first failure ends it, leaving its message in the
 * reading.
 */
#include "line/evaluate_pair.hpp"

namespace tarvek {
int evaluate_pair(PairReading& pair) {
    if (read_slots(pair.reading) == 0) {
        return 0;
    }
    const PointPair& p = pair.reading.point_pair;
    if (solve_pair(p.lat1, p.lon1, p.lat2, p.lon2, pair.result) == Solved::failed) {
        pair.reading.error_message = computation_error_message;
        return 0;
    }
    return 1;
}

} // namespace tarvek
