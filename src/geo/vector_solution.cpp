/*
 * Hands a batch to the solver of the kernel asked for, and holds the scalar solver, which takes
 * the pairs one by one through solve_pair.
 */
#include "geo/vector_solution.hpp"

#include "geo/geo.hpp"
#include "geo/vector_kernel_entries.hpp"

#include <cstddef>

namespace tarvek {

void solve_lanes_scalar(PairBatch& batch) {
    for (std::size_t k = 0; k < batch.count; ++k) {
        // course_error is left unwritten here, so read it only where certified is true.
        batch.certified[k] = false;
        batch.solved[k] = solve_pair(batch.lat1[k], batch.lon1[k], batch.lat2[k], batch.lon2[k],
                                     batch.results[k]);
    }
}

void solve_batch(VectorKernel kernel, PairBatch& batch) {
    kernel_way<void(PairBatch&)>(kernel, solve_lanes_scalar, solve_lanes_avx2, solve_lanes_avx2x8,
                                 solve_lanes_avx512)(batch);
}

} // namespace tarvek
