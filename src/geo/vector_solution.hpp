// Pairs solved many at a time: the course and the distance of each lane in vector arithmetic,
// with the math library's vector functions where this build and CPU have them, certified lane
// by lane (course_certificate.hpp, fast_solution.hpp); a lane the certificates cannot decide
// is solved by solve_pair, the program's way for one pair.
#pragma once

#include "geo/geo.hpp"

#include <array>
#include <cstddef>

namespace tarvek {

// The kernels, narrowest first: scalar is solve_pair lane by lane; avx2x8 is the AVX-512
// kernel's eight lanes in AVX2 instructions, which the tests run where AVX-512 is missing.
enum class VectorKernel : unsigned char { scalar, avx2, avx2x8, avx512 };
constexpr int vector_kernel_count = 4;

// The kernel's name, as the tests and the benchmark name it.
const char* vector_kernel_name(VectorKernel kernel);

// The way of kernel among the ways of one kernel function, in the order of VectorKernel.
template <typename Way>
Way* kernel_way(VectorKernel kernel, Way* scalar, Way* avx2, Way* avx2x8, Way* avx512) {
    const std::array<Way*, vector_kernel_count> ways{scalar, avx2, avx2x8, avx512};
    return ways[static_cast<std::size_t>(kernel)];
}

// Whether this build and this CPU can run kernel.
bool vector_kernel_runs(VectorKernel kernel);

// Test builds force a kernel: its number, or -1 for the widest that runs (the program's way).
extern int forced_vector_kernel;

// The widest kernel that runs, or the forced one.
VectorKernel chosen_vector_kernel();

constexpr std::size_t batch_pairs = 64;

// The pairs of one batch in radians, lane by lane, and what solving them gave.
struct PairBatch {
    std::size_t count = 0;
    double lat1[batch_pairs];
    double lon1[batch_pairs];
    double lat2[batch_pairs];
    double lon2[batch_pairs];
    PairResult results[batch_pairs];
    Solved solved[batch_pairs];
    // Whether the kernel answered the lane itself, and then the bound on its course's
    // distance from initial_course's, in degrees: for the tests' audit of the certificate.
    bool certified[batch_pairs];
    double course_error[batch_pairs];
};

// The functions a kernel takes from the math library, and the roundings it makes itself
// (at_least_zero is std::fmax(0.0, x)).
enum class VectorFunction : unsigned char {
    sin,
    cos,
    tan,
    atan,
    acos,
    trunc,
    ceil,
    floor,
    sqrt,
    at_least_zero
};

// Applies kernel's function to the count values of x, into y: for the tests of the math
// library's accuracy and of each kernel's instructions. The scalar kernel's are the scalar
// functions, its sin, cos and tan as the course takes them (course_terms).
void vector_function(VectorKernel kernel, VectorFunction function, const double* x, double* y,
                     std::size_t count);

// Solves the count pairs of batch with kernel: each lane's printed digits are those of
// solve_pair, and so is solved (a lane the kernel answers counts as fast).
void solve_batch(VectorKernel kernel, PairBatch& batch);

} // namespace tarvek
