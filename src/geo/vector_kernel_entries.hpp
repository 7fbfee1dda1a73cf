// The kernels' ways in. A vector kernel's are defined in a file of its own
// (vector_kernel_avx512.cpp, vector_kernel_avx2.cpp, vector_kernel_avx2x8.cpp) compiled for that
// kernel's instructions, and called only where vector_kernel_runs says the CPU has them; in a build
// without the vector functions they take the scalar way.
#pragma once

#include "geo/vector_solution.hpp"

#include <cstddef>

namespace tarvek {

void solve_lanes_scalar(PairBatch& batch);
void solve_lanes_avx512(PairBatch& batch);
void solve_lanes_avx2(PairBatch& batch);
void solve_lanes_avx2x8(PairBatch& batch);
void apply_function_scalar(VectorFunction function, const double* x, double* y, std::size_t count);
void apply_function_avx512(VectorFunction function, const double* x, double* y, std::size_t count);
void apply_function_avx2(VectorFunction function, const double* x, double* y, std::size_t count);
void apply_function_avx2x8(VectorFunction function, const double* x, double* y, std::size_t count);

} // namespace tarvek
