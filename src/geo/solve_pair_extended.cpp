// The benchmark's solution of a pair, as the program solved every pair before the fast
// solution: the extended way always.
#include "geo/geo.hpp"

namespace tarvek {

Solved solve_pair(double lat1, double lon1, double lat2, double lon2, PairResult& result) {
    return solve_extended(lat1, lon1, lat2, lon2, result) != 0 ? Solved::extended : Solved::failed;
}

} // namespace tarvek
