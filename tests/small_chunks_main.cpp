// The program with chunk boundaries anywhere: TARVEK_TEST_CHUNK_BYTES sets the size of the
// chunks the threads take, TARVEK_TEST_OUTPUT_FACTOR the output room of a chunk for each byte
// of its text (0: room for one line, so the writer finishes nearly every chunk), and files of
// any size are threaded. For the comparison of the threaded batch mode with the one-thread
// loop (tests/threads_test and the end-to-end cases). TARVEK_TEST_KERNEL forces the vector
// kernel (support/forced_kernel.hpp), TARVEK_TEST_WRITER=off the one-thread loop where one
// thread writes into a file (support/forced_writer.hpp).
#include "support/forced_kernel.hpp"
#include "support/forced_writer.hpp"

#include "batch/chunk.hpp"
#include "program/entry.hpp"

#include <cstdlib>

int main(int argc, char** argv) {
    test_support::force_kernel_from_environment();
    test_support::force_writer_from_environment();
    if (const char* bytes = std::getenv("TARVEK_TEST_CHUNK_BYTES")) {
        tarvek::chunk_bytes = std::strtoul(bytes, nullptr, 10);
    }
    if (const char* factor = std::getenv("TARVEK_TEST_OUTPUT_FACTOR")) {
        tarvek::chunk_output_factor = std::strtoul(factor, nullptr, 10);
    }
    tarvek::smallest_threaded_file_bytes = 0;
    tarvek::program_entry(argc, argv);
}
