// The math library's vector functions as the kernels take them: the lanes of one kernel's
// vectors, its sin, cos, tan, atan and acos, and its roundings. Only a kernel's own files include
// it, each compiled for that kernel's instructions (vector_kernel_entries.hpp). They need glibc's
// vector functions, which it has on x86-64; every other build has the scalar kernel alone
// (TARVEK_X86_VECTORS 0).
#pragma once

#if defined(TARVEK_VECTOR_MATH) && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TARVEK_X86_VECTORS 1
#else
#define TARVEK_X86_VECTORS 0
#endif

#if TARVEK_X86_VECTORS

#include <immintrin.h>

#include "geo/vector_library.hpp"

#include <cstddef>
#include <cstdint>

namespace tarvek {

// One of the library's functions on one vector of its own type; only kernels that
// vector_kernel_runs lets run call it, after vector_library_found.
template <typename Native>
[[gnu::always_inline]] static inline Native call(VectorEntry entry, Native x) {
    return reinterpret_cast<Native (*)(Native)>(entry)(x);
}

// A kernel's functions take and give its vectors in registers; internal linkage keeps each
// kernel's copies to its own file.
#define TARVEK_VECTOR_FUNCTION(name, entry, native)                                                \
    [[gnu::always_inline]] static doubles name(doubles x) {                                        \
        return (doubles)call<native>(vector_library.entry, (native)x);                             \
    }

// What every kernel's vectors do alike, in the kernel's own instructions. A scalar operand of
// select becomes a vector by the addition of zero, which keeps every value but turns -0.0
// into 0.0; no selection depends on it.
#define TARVEK_LANE_OPERATIONS                                                                     \
    [[gnu::always_inline]] static doubles fabs(doubles x) {                                        \
        return (doubles)((masks)x & ~(std::int64_t{1} << 63));                                     \
    }                                                                                              \
    template <typename A, typename B>                                                              \
    [[gnu::always_inline]] static doubles select(masks mask, A a, B b) {                           \
        const doubles zero{};                                                                      \
        return (doubles)(((masks)(zero + a) & mask) | ((masks)(zero + b) & ~mask));                \
    }

// Each lane rounded toward zero, in one instruction: a conversion to integers and back would
// take two, and without AVX-512 a call for each lane.
constexpr int toward_zero = _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC;
constexpr int upward = _MM_FROUND_TO_POS_INF | _MM_FROUND_NO_EXC;
constexpr int downward = _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC;

#if defined(__AVX512F__) && defined(__AVX512DQ__)
struct Avx512Math {
    static constexpr std::size_t lanes = 8;
    using doubles = double __attribute__((vector_size(64)));
    using masks = std::int64_t __attribute__((vector_size(64)));
    using words = std::uint64_t __attribute__((vector_size(64)));
    TARVEK_LANE_OPERATIONS
    TARVEK_VECTOR_FUNCTION(sin, sin8, __m512d)
    TARVEK_VECTOR_FUNCTION(cos, cos8, __m512d)
    TARVEK_VECTOR_FUNCTION(tan, tan8, __m512d)
    TARVEK_VECTOR_FUNCTION(atan, atan8, __m512d)
    TARVEK_VECTOR_FUNCTION(acos, acos8, __m512d)
    // The masked forms: g++ 12 warns of the unmasked ones' undefined source.
    [[gnu::always_inline]] static doubles trunc(doubles x) {
        return (doubles)_mm512_maskz_roundscale_pd(0xFF, (__m512d)x, toward_zero);
    }
    [[gnu::always_inline]] static doubles ceil(doubles x) {
        return (doubles)_mm512_maskz_roundscale_pd(0xFF, (__m512d)x, upward);
    }
    [[gnu::always_inline]] static doubles floor(doubles x) {
        return (doubles)_mm512_maskz_roundscale_pd(0xFF, (__m512d)x, downward);
    }
    [[gnu::always_inline]] static doubles sqrt(doubles x) {
        return (doubles)_mm512_maskz_sqrt_pd(0xFF, (__m512d)x);
    }
    // The second operand where either is NaN: zero, as std::fmax(0.0, x) gives.
    [[gnu::always_inline]] static doubles at_least_zero(doubles x) {
        return (doubles)_mm512_maskz_max_pd(0xFF, (__m512d)x, _mm512_setzero_pd());
    }
};
#endif

#if defined(__AVX2__)
struct Avx2Math {
    static constexpr std::size_t lanes = 4;
    using doubles = double __attribute__((vector_size(32)));
    using masks = std::int64_t __attribute__((vector_size(32)));
    using words = std::uint64_t __attribute__((vector_size(32)));
    TARVEK_LANE_OPERATIONS
    TARVEK_VECTOR_FUNCTION(sin, sin4, __m256d)
    TARVEK_VECTOR_FUNCTION(cos, cos4, __m256d)
    TARVEK_VECTOR_FUNCTION(tan, tan4, __m256d)
    TARVEK_VECTOR_FUNCTION(atan, atan4, __m256d)
    TARVEK_VECTOR_FUNCTION(acos, acos4, __m256d)
    [[gnu::always_inline]] static doubles trunc(doubles x) {
        return (doubles)_mm256_round_pd((__m256d)x, toward_zero);
    }
    [[gnu::always_inline]] static doubles ceil(doubles x) {
        return (doubles)_mm256_round_pd((__m256d)x, upward);
    }
    [[gnu::always_inline]] static doubles floor(doubles x) {
        return (doubles)_mm256_round_pd((__m256d)x, downward);
    }
    [[gnu::always_inline]] static doubles sqrt(doubles x) {
        return (doubles)_mm256_sqrt_pd((__m256d)x);
    }
    // The second operand where either is NaN: zero, as std::fmax(0.0, x) gives.
    [[gnu::always_inline]] static doubles at_least_zero(doubles x) {
        return (doubles)_mm256_max_pd((__m256d)x, _mm256_setzero_pd());
    }
};
#endif

#if defined(__AVX2__)
// The eight lanes of the AVX-512 kernel in AVX2 instructions: each vector two halves of four
// lanes, each function and rounding the AVX2 kernel's on each half. It runs the code the
// AVX-512 kernel runs, lane for lane, wherever AVX2 does, so that a machine without AVX-512
// still tries it; only Avx512Math's own lines are left to the machines that have it.
struct Avx2x8Math {
    static constexpr std::size_t lanes = 8;
    using doubles = double __attribute__((vector_size(64)));
    using masks = std::int64_t __attribute__((vector_size(64)));
    using words = std::uint64_t __attribute__((vector_size(64)));
    using half = double __attribute__((vector_size(32)));
    TARVEK_LANE_OPERATIONS
    [[gnu::always_inline]] static __m256d low(doubles x) {
        return (__m256d)__builtin_shufflevector(x, x, 0, 1, 2, 3);
    }
    [[gnu::always_inline]] static __m256d high(doubles x) {
        return (__m256d)__builtin_shufflevector(x, x, 4, 5, 6, 7);
    }
    [[gnu::always_inline]] static doubles join(__m256d low, __m256d high) {
        return __builtin_shufflevector((half)low, (half)high, 0, 1, 2, 3, 4, 5, 6, 7);
    }
    [[gnu::always_inline]] static doubles sin(doubles x) {
        return join(call(vector_library.sin4, low(x)), call(vector_library.sin4, high(x)));
    }
    [[gnu::always_inline]] static doubles cos(doubles x) {
        return join(call(vector_library.cos4, low(x)), call(vector_library.cos4, high(x)));
    }
    [[gnu::always_inline]] static doubles tan(doubles x) {
        return join(call(vector_library.tan4, low(x)), call(vector_library.tan4, high(x)));
    }
    [[gnu::always_inline]] static doubles atan(doubles x) {
        return join(call(vector_library.atan4, low(x)), call(vector_library.atan4, high(x)));
    }
    [[gnu::always_inline]] static doubles acos(doubles x) {
        return join(call(vector_library.acos4, low(x)), call(vector_library.acos4, high(x)));
    }
    [[gnu::always_inline]] static doubles trunc(doubles x) {
        return join(_mm256_round_pd(low(x), toward_zero), _mm256_round_pd(high(x), toward_zero));
    }
    [[gnu::always_inline]] static doubles ceil(doubles x) {
        return join(_mm256_round_pd(low(x), upward), _mm256_round_pd(high(x), upward));
    }
    [[gnu::always_inline]] static doubles floor(doubles x) {
        return join(_mm256_round_pd(low(x), downward), _mm256_round_pd(high(x), downward));
    }
    [[gnu::always_inline]] static doubles sqrt(doubles x) {
        return join(_mm256_sqrt_pd(low(x)), _mm256_sqrt_pd(high(x)));
    }
    // The second operand where either is NaN: zero, as std::fmax(0.0, x) gives.
    [[gnu::always_inline]] static doubles at_least_zero(doubles x) {
        return join(_mm256_max_pd(low(x), _mm256_setzero_pd()),
                    _mm256_max_pd(high(x), _mm256_setzero_pd()));
    }
};
#endif

#undef TARVEK_LANE_OPERATIONS
#undef TARVEK_VECTOR_FUNCTION

} // namespace tarvek

#endif
