// Which vector kernel a batch takes: the widest this build and CPU run, or the one a test
// forces. The program never takes avx2x8: where AVX-512 is missing, four lanes are as quick.
#include "geo/vector_library.hpp"
#include "geo/vector_math.hpp"
#include "geo/vector_solution.hpp"

#include <initializer_list>

#if TARVEK_X86_VECTORS
// The C library's header is written in C: clang's C++ has no _Bool, which is bool there.
#if defined(__clang__)
#define _Bool bool
#endif
#include <sys/platform/x86.h>
#if defined(__clang__)
#undef _Bool
#endif
#endif

namespace tarvek {

#if TARVEK_X86_VECTORS
namespace {

// The C library's record of what the CPU and the system run, taken once by the loader. Not
// __builtin_cpu_supports: that links a constructor which asks the CPU itself at every start,
// the command-line pair's included, and under a hypervisor each question costs microseconds.
bool cpu_runs_avx2() {
    return CPU_FEATURE_ACTIVE(AVX2);
}

bool cpu_runs_avx512() {
    return CPU_FEATURE_ACTIVE(AVX512F) && CPU_FEATURE_ACTIVE(AVX512DQ) &&
           CPU_FEATURE_ACTIVE(AVX512BW);
}

} // namespace
#endif

// The kernel the tests force, or -1.
int forced_vector_kernel = -1;

const char* vector_kernel_name(VectorKernel kernel) {
    switch (kernel) {
    case VectorKernel::avx512:
        return "avx512";
    case VectorKernel::avx2:
        return "avx2";
    case VectorKernel::avx2x8:
        return "avx2x8";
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
    case VectorKernel::avx2x8:
        return cpu_runs_avx2() && vector_library_found();
    case VectorKernel::avx512:
        return cpu_runs_avx512() && vector_library_found();
#else
    case VectorKernel::avx2:
    case VectorKernel::avx2x8:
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

} // namespace tarvek
