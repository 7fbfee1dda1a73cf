// The math library's vector functions as the kernels take them: the lanes of one kernel's
// vectors and its sin, cos, tan, atan and acos. Only a kernel's own files include it, each
// compiled for that kernel's instructions (vector_kernel_entries.hpp). They need glibc's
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

#include <cstddef>
#include <cstdint>

namespace tarvek {

// The vector functions of the math library, in the vector ABI's names.
extern "C" {
__m512d _ZGVeN8v_sin(__m512d);
__m512d _ZGVeN8v_cos(__m512d);
__m512d _ZGVeN8v_tan(__m512d);
__m512d _ZGVeN8v_atan(__m512d);
__m512d _ZGVeN8v_acos(__m512d);
__m256d _ZGVdN4v_sin(__m256d);
__m256d _ZGVdN4v_cos(__m256d);
__m256d _ZGVdN4v_tan(__m256d);
__m256d _ZGVdN4v_atan(__m256d);
__m256d _ZGVdN4v_acos(__m256d);
}

// A kernel's functions take and give its vectors in registers; internal linkage keeps each
// kernel's copies to its own file.
#define TARVEK_VECTOR_FUNCTION(name, function, native)                                             \
    [[gnu::always_inline]] static doubles name(doubles x) {                                        \
        return (doubles)function((native)x);                                                       \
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
    TARVEK_VECTOR_FUNCTION(sin, _ZGVeN8v_sin, __m512d)
    TARVEK_VECTOR_FUNCTION(cos, _ZGVeN8v_cos, __m512d)
    TARVEK_VECTOR_FUNCTION(tan, _ZGVeN8v_tan, __m512d)
    TARVEK_VECTOR_FUNCTION(atan, _ZGVeN8v_atan, __m512d)
    TARVEK_VECTOR_FUNCTION(acos, _ZGVeN8v_acos, __m512d)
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
    TARVEK_VECTOR_FUNCTION(sin, _ZGVdN4v_sin, __m256d)
    TARVEK_VECTOR_FUNCTION(cos, _ZGVdN4v_cos, __m256d)
    TARVEK_VECTOR_FUNCTION(tan, _ZGVdN4v_tan, __m256d)
    TARVEK_VECTOR_FUNCTION(atan, _ZGVdN4v_atan, __m256d)
    TARVEK_VECTOR_FUNCTION(acos, _ZGVdN4v_acos, __m256d)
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

#undef TARVEK_VECTOR_FUNCTION

} // namespace tarvek

#endif
