// The test builds' switch of the vector kernel: TARVEK_TEST_KERNEL names the kernel a batch of
// pairs takes (avx512, avx2x8, avx2, scalar), so that the tests compare each kernel this machine
// runs with the reference, or is "none" for no batches at all: every line one by one, the loop as
// it was before them. The program itself always takes the widest kernel that runs.
#pragma once

#include "geo/vector_solution.hpp"
#include "line/batch_lines.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace test_support {

// The status of a test build asked for a kernel this build or CPU cannot run.
constexpr int kernel_not_here_status = 77;

// Forces the kernel TARVEK_TEST_KERNEL names, if any. Ends the process with
// kernel_not_here_status where that kernel cannot run, and with 2 for a name of none.
inline void force_kernel_from_environment() {
    const char* name = std::getenv("TARVEK_TEST_KERNEL");
    if (name == nullptr) {
        return;
    }
    if (std::strcmp(name, "none") == 0) {
        tarvek::test_batches_off = true;
        return;
    }
    for (int k = 0; k < tarvek::vector_kernel_count; ++k) {
        const auto kernel = static_cast<tarvek::VectorKernel>(k);
        if (std::strcmp(name, tarvek::vector_kernel_name(kernel)) == 0) {
            if (!tarvek::vector_kernel_runs(kernel)) {
                std::fprintf(stderr, "the %s kernel does not run here\n", name);
                std::exit(kernel_not_here_status);
            }
            tarvek::forced_vector_kernel = k;
            return;
        }
    }
    std::fprintf(stderr, "TARVEK_TEST_KERNEL: no kernel is named %s\n", name);
    std::exit(2);
}

} // namespace test_support
