// Fuzzes the threaded batch mode against the one-thread loop on the same bytes: both must give
// the same standard output, standard error and exit status, with the echo off or on, chunks
// of a few bytes to a few KiB, a read of the file that fails after some byte (from there on,
// or once only, wherever the main thread or a worker meets it), standard output that fails
// after some byte, and a file that grows while it is read (tests/support/scripted_run.hpp).
//
// The first five bytes choose the run: byte 0 the echo (bit 0), the fault (bits 1-2: none, a
// read error, a failed write, a read error that passes), the workers (bits 3-4: 1 to 4),
// whether a read error comes right after the next carriage return (bit 5) and whether the
// file grows, holding half its bytes until a read reaches their end (bit 6); byte 1 the chunk
// size, bytes 2 and 3 the byte after which the fault comes (in fours), byte 4 how many times
// the rest stands in the file: enough for output past the first blocks the console writes,
// where a failed write meets a run still under way.
#include "support/scripted_run.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

enum class Fault { none, read_error, failed_write, passing_read_error };

[[noreturn]] void differ(const char* what, const test_support::Outcome& one,
                         const test_support::Outcome& many) {
    std::fprintf(stderr,
                 "threads_fuzz: %s differs: one thread status %d, %zu+%zu bytes; "
                 "threads status %d, %zu+%zu bytes\n",
                 what, one.status, one.out.size(), one.err.size(), many.status, many.out.size(),
                 many.err.size());
    std::fprintf(stderr, "one thread's standard error:\n%s\nthreads' standard error:\n%s\n",
                 one.err.c_str(), many.err.c_str());
    std::abort();
}

// The first carriage return at or after at in the file, copies of data; end when none.
std::size_t after_next_cr(const std::uint8_t* data, std::size_t size, std::size_t at,
                          std::size_t end) {
    for (std::size_t i = at; i < end && i < at + size; ++i) {
        if (data[i % size] == '\r') {
            return i + 1;
        }
    }
    return at;
}

} // namespace

// The largest file a run makes of its input.
constexpr std::size_t most_file_bytes = std::size_t{1} << 18;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 6) {
        return 0;
    }
    const auto fault = static_cast<Fault>((data[0] >> 1) & 3);
    const unsigned workers = 1 + ((data[0] >> 3) & 3);
    test_support::ScriptedRun run;
    run.echo = data[0] & 1;
    run.chunk_bytes = 1 + std::size_t{data[1]} * data[1] / 8;
    std::size_t fault_at = (std::size_t{data[2]} | std::size_t{data[3]} << 8) * 4;
    const std::size_t file_bytes = size - 5;
    std::size_t copies = 1 + std::size_t{data[4]} * data[4];
    copies = std::min(copies, std::max<std::size_t>(1, most_file_bytes / file_bytes));

    test_support::ScriptedFile file;
    file.data = data + 5;
    file.data_size = file_bytes;
    file.size = file_bytes * copies;
    if (fault == Fault::read_error || fault == Fault::passing_read_error) {
        if ((data[0] & 0x20) != 0) {
            fault_at = after_next_cr(file.data, file_bytes, fault_at, file.size);
        }
        file.fail_at = fault_at;
        file.fail_once = fault == Fault::passing_read_error;
    }
    if (fault == Fault::failed_write) {
        run.stdout_room = static_cast<long long>(fault_at);
    }
    if ((data[0] & 0x40) != 0) {
        file.grows_from = file.size / 2;
    }
    const test_support::Outcome one = test_support::run_scripted(file, run, 0);
    const test_support::Outcome many = test_support::run_scripted(file, run, workers);
    if (one.status != many.status) {
        differ("the status", one, many);
    }
    if (one.out != many.out) {
        differ("standard output", one, many);
    }
    if (one.err != many.err) {
        differ("standard error", one, many);
    }
    return 0;
}
