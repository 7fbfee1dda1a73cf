// The math library's functions through each kernel, for the tests of their accuracy.
#include "geo/vector_math.hpp"
#include "geo/vector_solution.hpp"

#include <cmath>
#include <cstddef>

namespace tarvek {
namespace {

#if TARVEK_X86_VECTORS

// count values of x through one kernel's function, a block of lanes at a time.
template <typename Math>
[[gnu::always_inline]] inline void apply(VectorFunction function, const double* x, double* y,
                                         std::size_t count) {
    constexpr std::size_t w = Math::lanes;
    for (std::size_t first = 0; first < count; first += w) {
        alignas(64) double in[w];
        alignas(64) double out[w];
        for (std::size_t i = 0; i < w; ++i) {
            in[i] = first + i < count ? x[first + i] : x[first];
        }
        switch (function) {
        case VectorFunction::sin:
            Math::sin(in, out);
            break;
        case VectorFunction::cos:
            Math::cos(in, out);
            break;
        case VectorFunction::tan:
            Math::tan(in, out);
            break;
        case VectorFunction::atan:
            Math::atan(in, out);
            break;
        case VectorFunction::acos:
            Math::acos(in, out);
            break;
        }
        for (std::size_t i = 0; i < w && first + i < count; ++i) {
            y[first + i] = out[i];
        }
    }
}

__attribute__((target("avx512f,avx512dq"))) void
apply_avx512(VectorFunction function, const double* x, double* y, std::size_t count) {
    apply<Avx512Math>(function, x, y, count);
}

__attribute__((target("avx2"))) void apply_avx2(VectorFunction function, const double* x, double* y,
                                                std::size_t count) {
    apply<Avx2Math>(function, x, y, count);
}

#endif

double scalar_function(VectorFunction function, double x) {
    switch (function) {
    case VectorFunction::sin:
        return std::sin(x);
    case VectorFunction::cos:
        return std::cos(x);
    case VectorFunction::tan:
        return std::tan(x);
    case VectorFunction::atan:
        return std::atan(x);
    case VectorFunction::acos:
        break;
    }
    return std::acos(x);
}

} // namespace

void vector_function(VectorKernel kernel, VectorFunction function, const double* x, double* y,
                     std::size_t count) {
    switch (kernel) {
#if TARVEK_X86_VECTORS
    case VectorKernel::avx512:
        apply_avx512(function, x, y, count);
        return;
    case VectorKernel::avx2:
        apply_avx2(function, x, y, count);
        return;
#else
    case VectorKernel::avx512:
    case VectorKernel::avx2:
#endif
    case VectorKernel::scalar:
        break;
    }
    for (std::size_t i = 0; i < count; ++i) {
        y[i] = scalar_function(function, x[i]);
    }
}

} // namespace tarvek
