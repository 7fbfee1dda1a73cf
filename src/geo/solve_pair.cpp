// The program's solution of a pair: the fast one where it is certain, the extended one elsewhere.
#include "geo/fast_solution.hpp"
#include "geo/geo.hpp"

namespace tarvek {

Solved solve_pair(double lat1, double lon1, double lat2, double lon2, PairResult& result) {
    if (solve_fast(lat1, lon1, lat2, lon2, result)) {
        return Solved::fast;
    }
    return solve_extended(lat1, lon1, lat2, lon2, result) != 0 ? Solved::extended : Solved::failed;
}

} // namespace tarvek
