// The math library's vector functions as the kernels take them: the lanes of one kernel's
// vectors and its sin, cos, tan, atan and acos. Only the files of the vector solution include
// it. They need glibc's vector functions, which it has on x86-64; every other build has the
// scalar kernel alone (TARVEK_X86_VECTORS 0).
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
    using doubles = double __attribute__((vector_size(64)));
    using masks = std::int64_t __attribute__((vector_size(64)));
    TARVEK_AVX512_FUNCTION(sin, _ZGVeN8v_sin)
    TARVEK_AVX512_FUNCTION(cos, _ZGVeN8v_cos)
    TARVEK_AVX512_FUNCTION(tan, _ZGVeN8v_tan)
    TARVEK_AVX512_FUNCTION(atan, _ZGVeN8v_atan)
    TARVEK_AVX512_FUNCTION(acos, _ZGVeN8v_acos)
};

struct Avx2Math {
    static constexpr std::size_t lanes = 4;
    using doubles = double __attribute__((vector_size(32)));
    using masks = std::int64_t __attribute__((vector_size(32)));
    TARVEK_AVX2_FUNCTION(sin, _ZGVdN4v_sin)
    TARVEK_AVX2_FUNCTION(cos, _ZGVdN4v_cos)
    TARVEK_AVX2_FUNCTION(tan, _ZGVdN4v_tan)
    TARVEK_AVX2_FUNCTION(atan, _ZGVdN4v_atan)
    TARVEK_AVX2_FUNCTION(acos, _ZGVdN4v_acos)
};

#undef TARVEK_AVX512_FUNCTION
#undef TARVEK_AVX2_FUNCTION

} // namespace tarvek

#endif
