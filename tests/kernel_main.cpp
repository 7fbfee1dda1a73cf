// The program as users get it, with the vector kernel that TARVEK_TEST_KERNEL names forced
// (support/forced_kernel.hpp), and with TARVEK_TEST_WRITER=off one thread on the one-thread
// loop into a file too (support/forced_writer.hpp): for the fast path test's comparison of every
// kernel with the reference build.
#include "support/forced_kernel.hpp"
#include "support/forced_writer.hpp"

#include "program/entry.hpp"

int main(int argc, char** argv) {
    test_support::force_kernel_from_environment();
    test_support::force_writer_from_environment();
    tarvek::program_entry(argc, argv);
}
