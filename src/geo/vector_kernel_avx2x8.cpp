// The eight-lane kernel in AVX2 instructions: the kernels' body in the AVX-512 kernel's eight
// lanes, each vector two halves of four. The build compiles this file alone for those
// instructions, where the math library has vector functions; elsewhere its ways are the
// scalar ones.
#include "geo/vector_block.hpp"
#include "geo/vector_kernel_entries.hpp"

#if TARVEK_X86_VECTORS

namespace tarvek {

void solve_lanes_avx2x8(PairBatch& batch) {
    solve_lanes<Avx2x8Math>(batch);
}

void apply_function_avx2x8(VectorFunction function, const double* x, double* y, std::size_t count) {
    apply_function<Avx2x8Math>(function, x, y, count);
}

} // namespace tarvek

#else

namespace tarvek {

void solve_lanes_avx2x8(PairBatch& batch) {
    solve_lanes_scalar(batch);
}

void apply_function_avx2x8(VectorFunction function, const double* x, double* y, std::size_t count) {
    apply_function_scalar(function, x, y, count);
}

} // namespace tarvek

#endif
