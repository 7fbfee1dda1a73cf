// The evaluation of one pair: its coordinate texts read into a point pair, and the pair solved.
#pragma once

#include "coords/coords.hpp"
#include "geo/geo.hpp"

namespace tarvek {

// The message of a pair whose distance fails.
constexpr const char* computation_error_message = "Unknown computation error";

// The state of one pair's evaluation, owned by whoever evaluates it (the one-thread loop's
// frame, a worker's stack): the reading of its texts and, after a success, its solution.
struct PairReading {
    CoordReading reading;
    PairResult result{};
};

// Reads the texts of pair and solves it. Returns 1 with pair.result filled, or 0 with
// pair.reading.error_message set.
int evaluate_pair(PairReading& pair);

} // namespace tarvek
