#include "geo/vector_solution.hpp"

#include "geo/course_certificate.hpp"
#include "geo/fast_solution.hpp"
#include "geo/geo.hpp"
#include "geo/point_pair.hpp"

#include <cmath>
#include <cstddef>
#include <initializer_list>

// The vector kernels need the math library's vector functions, which glibc has on x86-64;
// every other build has the scalar kernel alone.
#if defined(TARVEK_VECTOR_MATH) && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TARVEK_X86_VECTORS 1
#include <immintrin.h>
#else
#define TARVEK_X86_VECTORS 0
#endif

namespace tarvek {

// The kernel the tests force, or -1.
int forced_vector_kernel = -1;

const char* vector_kernel_name(VectorKernel kernel) {
    switch (kernel) {
    case VectorKernel::avx512:
        return "avx512";
    case VectorKernel::avx2:
        return "avx2";
    case VectorKernel::scalar:
        break;
    }
    return "scalar";
}

bool vector_kernel_runs(VectorKernel kernel) {
    switch (kernel) {
    case VectorKernel::scalar:
        return true;
#if TARVEK_X86_VECTORS
    case VectorKernel::avx2:
        return __builtin_cpu_supports("avx2") != 0;
    case VectorKernel::avx512:
        return __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512dq") != 0;
#else
    case VectorKernel::avx2:
    case VectorKernel::avx512:
        return false;
#endif
    }
    return false;
}

VectorKernel chosen_vector_kernel() {
    if (forced_vector_kernel >= 0 && forced_vector_kernel < vector_kernel_count) {
        return static_cast<VectorKernel>(forced_vector_kernel);
    }
    for (const VectorKernel kernel : {VectorKernel::avx512, VectorKernel::avx2}) {
        if (vector_kernel_runs(kernel)) {
            return kernel;
        }
    }
    return VectorKernel::scalar;
}

namespace {

void solve_lane(PairBatch& batch, std::size_t k) {
    batch.certified[k] = false;
    batch.solved[k] =
        solve_pair(batch.lat1[k], batch.lon1[k], batch.lat2[k], batch.lon2[k], batch.results[k]);
}

void solve_scalar(PairBatch& batch) {
    for (std::size_t k = 0; k < batch.count; ++k) {
        solve_lane(batch, k);
    }
}

#if TARVEK_X86_VECTORS

// One block of lanes: the course's angles as course_angles has them, the functions in
// vectors (Math: the lanes and the vector functions of one kernel), the two forms of the
// distance as solve_fast has them, and each lane certified or left to solve_pair. Inlined into
// each kernel's function, so that its arithmetic is compiled for that kernel's instructions.
template <typename Math>
[[gnu::always_inline]] inline void solve_block(PairBatch& batch, std::size_t first) {
    constexpr std::size_t w = Math::lanes;
    alignas(64) double h[w];
    alignas(64) double s[w];
    alignas(64) double d[w];
    bool crossed[w];
    bool special[w];
    for (std::size_t i = 0; i < w; ++i) {
        // The lanes past the batch's count repeat its first lane of the block.
        const std::size_t k = first + i < batch.count ? first + i : first;
        double delta = std::fabs(batch.lon1[k] - batch.lon2[k]);
        crossed[i] = delta > pi;
        if (crossed[i]) {
            delta = two_pi - delta;
        }
        const double a = half_pi - batch.lat1[k];
        const double b = half_pi - batch.lat2[k];
        h[i] = delta / 2;
        s[i] = (a + b) / 2;
        d[i] = (b - a) / 2;
        special[i] = std::fabs(delta - pi) < opposite_meridian_tolerance_radians || h[i] == 0.0;
    }
    alignas(64) double tan_h[w];
    alignas(64) double sin_s[w];
    alignas(64) double cos_s[w];
    alignas(64) double sin_d[w];
    alignas(64) double cos_d[w];
    Math::tan(h, tan_h);
    Math::sin(s, sin_s);
    Math::cos(s, cos_s);
    Math::sin(d, sin_d);
    Math::cos(d, cos_d);
    alignas(64) double course_w[w];
    alignas(64) double course_x[w];
    alignas(64) double one_minus_c[w];
    alignas(64) double one_plus_c[w];
    alignas(64) double c[w];
    for (std::size_t i = 0; i < w; ++i) {
        course_w[i] = tan_h[i] * cos_s[i] / cos_d[i];
        course_x[i] = sin_d[i] / (tan_h[i] * sin_s[i]);
        const double tan2_h = tan_h[i] * tan_h[i];
        const double cos2_h = 1.0 / (1.0 + tan2_h);
        const double sin2_h = tan2_h * cos2_h;
        const double sin2_s = sin_s[i] * sin_s[i];
        const double cos2_s = cos_s[i] * cos_s[i];
        const double sin2_d = sin_d[i] * sin_d[i];
        const double cos2_d = cos_d[i] * cos_d[i];
        one_minus_c[i] = 2 * (sin2_d + (sin2_s - sin2_d) * sin2_h);
        one_plus_c[i] = 2 * (cos2_s + (cos2_d - cos2_s) * cos2_h);
        c[i] = one_minus_c[i] <= one_plus_c[i] ? 1 - one_minus_c[i] : one_plus_c[i] - 1;
    }
    alignas(64) double atan_w[w];
    alignas(64) double atan_x[w];
    alignas(64) double arc[w];
    Math::atan(course_w, atan_w);
    Math::atan(course_x, atan_x);
    Math::acos(c, arc);
    const std::size_t lanes = batch.count - first < w ? batch.count - first : w;
    for (std::size_t i = 0; i < lanes; ++i) {
        const std::size_t k = first + i;
        PairResult& result = batch.results[k];
        bool certain = !special[i];
        if (certain) {
            const double before_west = (half_pi - atan_w[i] + atan_x[i]) * degrees_per_radian;
            const bool west = (batch.lon1[k] > batch.lon2[k] && !crossed[i]) ||
                              (batch.lon1[k] < batch.lon2[k] && crossed[i]);
            result.course = west ? 360.0 - before_west : before_west;
            const CourseValues values{tan_h[i], sin_s[i], cos_s[i],
                                      sin_d[i], cos_d[i], d[i] == 0.0};
            batch.course_error[k] = course_error_degrees(values);
            certain = course_certain(result.course, before_west, batch.course_error[k]);
        }
        if (certain) {
            if (one_minus_c[i] < near_form) {
                certain = solve_near_distance(one_minus_c[i], 1.0, result);
            } else if (one_plus_c[i] < near_form) {
                certain = solve_near_distance(one_plus_c[i], -1.0, result);
            } else {
                set_distance(result, arc[i] * earth_radius_miles);
                certain = far_distance_certain(result);
            }
        }
        if (certain) {
            batch.solved[k] = Solved::fast;
            batch.certified[k] = true;
        } else {
            solve_lane(batch, k);
        }
    }
}

// The vector functions of the math library, in the vector ABI's names.
extern "C" {
__attribute__((target("avx512f"))) __m512d _ZGVeN8v_sin(__m512d);
__attribute__((target("avx512f"))) __m512d _ZGVeN8v_cos(__m512d);
__attribute__((target("avx512f"))) __m512d _ZGVeN8v_tan(__m512d);
__attribute__((target("avx512f"))) __m512d _ZGVeN8v_atan(__m512d);
__attribute__((target("avx512f"))) __m512d _ZGVeN8v_acos(__m512d);
__attribute__((target("avx2"))) __m256d _ZGVdN4v_sin(__m256d);
__attribute__((target("avx2"))) __m256d _ZGVdN4v_cos(__m256d);
__attribute__((target("avx2"))) __m256d _ZGVdN4v_tan(__m256d);
__attribute__((target("avx2"))) __m256d _ZGVdN4v_atan(__m256d);
__attribute__((target("avx2"))) __m256d _ZGVdN4v_acos(__m256d);
}

#define TARVEK_AVX512_FUNCTION(name, function)                                                     \
    __attribute__((target("avx512f"))) static void name(const double* x, double* y) {              \
        _mm512_store_pd(y, function(_mm512_load_pd(x)));                                           \
    }
#define TARVEK_AVX2_FUNCTION(name, function)                                                       \
    __attribute__((target("avx2"))) static void name(const double* x, double* y) {                 \
        _mm256_store_pd(y, function(_mm256_load_pd(x)));                                           \
    }

struct Avx512Math {
    static constexpr std::size_t lanes = 8;
    TARVEK_AVX512_FUNCTION(sin, _ZGVeN8v_sin)
    TARVEK_AVX512_FUNCTION(cos, _ZGVeN8v_cos)
    TARVEK_AVX512_FUNCTION(tan, _ZGVeN8v_tan)
    TARVEK_AVX512_FUNCTION(atan, _ZGVeN8v_atan)
    TARVEK_AVX512_FUNCTION(acos, _ZGVeN8v_acos)
};

struct Avx2Math {
    static constexpr std::size_t lanes = 4;
    TARVEK_AVX2_FUNCTION(sin, _ZGVdN4v_sin)
    TARVEK_AVX2_FUNCTION(cos, _ZGVdN4v_cos)
    TARVEK_AVX2_FUNCTION(tan, _ZGVdN4v_tan)
    TARVEK_AVX2_FUNCTION(atan, _ZGVdN4v_atan)
    TARVEK_AVX2_FUNCTION(acos, _ZGVdN4v_acos)
};

__attribute__((target("avx512f,avx512dq"))) void solve_avx512(PairBatch& batch) {
    for (std::size_t first = 0; first < batch.count; first += Avx512Math::lanes) {
        solve_block<Avx512Math>(batch, first);
    }
}

__attribute__((target("avx2"))) void solve_avx2(PairBatch& batch) {
    for (std::size_t first = 0; first < batch.count; first += Avx2Math::lanes) {
        solve_block<Avx2Math>(batch, first);
    }
}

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

void solve_batch(VectorKernel kernel, PairBatch& batch) {
    switch (kernel) {
#if TARVEK_X86_VECTORS
    case VectorKernel::avx512:
        solve_avx512(batch);
        return;
    case VectorKernel::avx2:
        solve_avx2(batch);
        return;
#else
    case VectorKernel::avx512:
    case VectorKernel::avx2:
#endif
    case VectorKernel::scalar:
        break;
    }
    solve_scalar(batch);
}

} // namespace tarvek
