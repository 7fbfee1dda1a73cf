/*
 * Decides how many worker threads evaluate a file, 0 standing for the one-thread loop.
 * batch_threads gathers the file's size, the kind of standard output, TARVEK_THREADS and the CPU
 * count, and threads_for decides from these and writer_beside_one_thread. It asks the system for
 * nothing itself, so a test can pass it any machine and output.
 */
#include "batch/threads_setting.hpp"

#include "batch/chunk.hpp"
#include "console/console.hpp"

#if defined(__linux__)
#include <sched.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <thread>

namespace tarvek {

// Whether one thread's results to a regular file are written by a thread of their own.
bool writer_beside_one_thread = true;

namespace {

unsigned cpus_to_run_on() {
#if defined(__linux__)
    // The CPUs this process may run on, which taskset or a container may have narrowed.
    cpu_set_t cpus;
    if (sched_getaffinity(0, sizeof cpus, &cpus) == 0) {
        return static_cast<unsigned>(CPU_COUNT(&cpus));
    }
#endif
    // hardware_concurrency may return 0 where the count is unknown; one CPU is assumed then. On
    // Linux this is reached only when sched_getaffinity fails.
    return std::max(1u, std::thread::hardware_concurrency());
}

} // namespace

std::size_t threads_setting(const char* text) {
    if (text == nullptr || *text == '\0') {
        return 0;
    }
    std::size_t threads = 0;
    for (; *text != '\0'; ++text) {
        if (*text < '0' || *text > '9') {
            return 0;
        }
        // Clamping at each digit keeps the next product small, so no length of number overflows:
        // "33" goes 3, 33, then most_chunks_in_flight.
        threads =
            std::min(threads * 10 + static_cast<std::size_t>(*text - '0'), most_chunks_in_flight);
    }
    return threads;
}

unsigned threads_for(long long size, bool stdout_shows_lines, bool stdout_is_file,
                     std::size_t setting, unsigned cpus) {
    // A negative size must end here: the cast to unsigned below would turn it into a huge number
    // of chunks.
    if (size < 0 || size < smallest_threaded_file_bytes || stdout_shows_lines) {
        return 0;
    }
    const std::size_t threads = setting != 0 ? setting : cpus;
    const unsigned long long chunks = static_cast<unsigned long long>(size) / chunk_bytes + 1;
    const auto workers = static_cast<unsigned>(
        std::min<unsigned long long>({threads, chunks, most_chunks_in_flight}));
    return workers > 1 || (stdout_is_file && writer_beside_one_thread) ? workers : 0;
}

unsigned batch_threads(const TextFile& file) {
    return threads_for(file.regular_size(), stdout_is_terminal(), stdout_is_file(),
                       threads_setting(std::getenv("TARVEK_THREADS")), cpus_to_run_on());
}

} // namespace tarvek
