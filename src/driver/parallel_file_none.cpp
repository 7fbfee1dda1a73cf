#include "driver/parallel_file.hpp"

// A build without threads: the one-thread loop takes every file.

namespace tarvek {

std::size_t chunk_bytes = 0;

long long smallest_threaded_file_bytes = 0;

std::size_t chunk_output_factor = 0;

std::size_t threads_setting(const char*) {
    return 0;
}

unsigned batch_threads(const TextFile&) {
    return 1;
}

ThreadsStatus run_pair_file_threads(TextFile&, int, unsigned) {
    return ThreadsStatus::not_started;
}

} // namespace tarvek
