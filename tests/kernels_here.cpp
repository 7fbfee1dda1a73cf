// Names the vector kernels this build and CPU run, which every kernel test compares with the
// reference, and those it cannot run, which no test here tries: the test command's summary
// prints it, so that a machine without AVX-512 says so instead of passing in silence.
#include "geo/vector_solution.hpp"

#include <cstdio>
#include <string>

int main() {
    std::string compared;
    std::string missing;
    for (int k = 0; k < tarvek::vector_kernel_count; ++k) {
        const auto kernel = static_cast<tarvek::VectorKernel>(k);
        std::string& list = tarvek::vector_kernel_runs(kernel) ? compared : missing;
        list += std::string(list.empty() ? "" : " ") + tarvek::vector_kernel_name(kernel);
    }
    std::printf("kernels compared: %s; could not run: %s\n", compared.c_str(),
                missing.empty() ? "none" : missing.c_str());
}
