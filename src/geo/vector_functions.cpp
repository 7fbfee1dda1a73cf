// The math library's functions through each kernel, for the tests of their accuracy.
#include "geo/course_angles.hpp"
#include "geo/geo.hpp"
#include "geo/scalar_math.hpp"
#include "geo/vector_kernel_entries.hpp"
#include "geo/vector_solution.hpp"

#include <cmath>
#include <cstddef>

namespace tarvek {
namespace {

// sin, cos and tan as the course takes them.
CourseTerms terms_of(double x) {
    // x goes in as h, s and d alike, so one call gives sin_s, cos_s and tan_h for the same angle.
    return course_terms({.delta = 0.0, .h = x, .s = x, .d = x, .west = 0});
}

double scalar_function(VectorFunction function, double x) {
    switch (function) {
    case VectorFunction::sin:
        return terms_of(x).sin_s;
    case VectorFunction::cos:
        return terms_of(x).cos_s;
    case VectorFunction::tan:
        return terms_of(x).tan_h;
    case VectorFunction::atan:
        return std::atan(x);
    case VectorFunction::acos:
        return std::acos(x);
    case VectorFunction::trunc:
        return ScalarMath::trunc(x);
    case VectorFunction::ceil:
        return ScalarMath::ceil(x);
    case VectorFunction::floor:
        return ScalarMath::floor(x);
    case VectorFunction::sqrt:
        return ScalarMath::sqrt(x);
    // Leaves the switch for the shared return below; with no default label, a compiler can warn
    // when a new enumerator has no case.
    case VectorFunction::at_least_zero:
        break;
    }
    return ScalarMath::at_least_zero(x);
}

} // namespace

// Each x[i] is read before y[i] is written, so y may be x itself; a count of zero writes nothing.
void apply_function_scalar(VectorFunction function, const double* x, double* y, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        y[i] = scalar_function(function, x[i]);
    }
}

void vector_function(VectorKernel kernel, VectorFunction function, const double* x, double* y,
                     std::size_t count) {
    // kernel_way indexes by the enumerator's value, so the four functions must stand in
    // VectorKernel's order: avx2x8 is 2 and takes the third. The caller must pass a kernel that
    // vector_kernel_runs accepts.
    kernel_way<void(VectorFunction, const double*, double*, std::size_t)>(
        kernel, apply_function_scalar, apply_function_avx2, apply_function_avx2x8,
        apply_function_avx512)(function, x, y, count);
}

} // namespace tarvek
