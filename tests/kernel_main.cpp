// The program as users get it, with the vector kernel that TARVEK_TEST_KERNEL names forced
// (support/forced_kernel.hpp): for the fast path test's comparison of every kernel with the
// reference build.
#include "support/forced_kernel.hpp"

#include "program/entry.hpp"

int main(int argc, char** argv) {
    test_support::force_kernel_from_environment();
    tarvek::program_entry(argc, argv);
}
