// The AVX-512 (AVX512F and AVX512DQ; the reading of the texts takes AVX512BW too) kernel: the
// kernels' body in vectors of eight lanes. The build compiles this file alone for those
// instructions, where the math library has vector functions; elsewhere its ways are the scalar
// ones.
#include "geo/vector_block.hpp"
#include "geo/vector_kernel_entries.hpp"

#if TARVEK_X86_VECTORS

namespace tarvek {

void solve_lanes_avx512(PairBatch& batch) {
    solve_lanes<Avx512Math>(batch);
}

void apply_function_avx512(VectorFunction function, const double* x, double* y, std::size_t count) {
    apply_function<Avx512Math>(function, x, y, count);
}

} // namespace tarvek

#else

namespace tarvek {

void solve_lanes_avx512(PairBatch& batch) {
    solve_lanes_scalar(batch);
}

void apply_function_avx512(VectorFunction function, const double* x, double* y, std::size_t count) {
    apply_function_scalar(function, x, y, count);
}

} // namespace tarvek

#endif
