// The program with chunk boundaries anywhere: TARVEK_TEST_CHUNK_BYTES sets the size of the
// chunks the threads take, and files of any size are threaded. For the comparison of the
// threaded batch mode with the one-thread loop (tests/threads_test).
#include "driver/entry.hpp"
#include "driver/parallel_file.hpp"

#include <cstdlib>

int main(int argc, char** argv) {
    if (const char* bytes = std::getenv("TARVEK_TEST_CHUNK_BYTES")) {
        tarvek::chunk_bytes = std::strtoul(bytes, nullptr, 10);
    }
    tarvek::smallest_threaded_file_bytes = 0;
    tarvek::program_entry(argc, argv);
}
