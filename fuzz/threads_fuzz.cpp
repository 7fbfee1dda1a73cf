// Fuzzes the threaded batch mode against the one-thread loop on the same bytes: both must give
// the same standard output, standard error and exit status, with the echo off or on, chunks
// of a few bytes to a few KiB, a read of the file that fails after some byte, and standard
// output that fails after some byte. Each run takes a child process of its own, since a fatal
// error ends the process; the harness compares what the two children left.
//
// The first five bytes choose the run: byte 0 the echo (bit 0), the fault (bits 1-2: none, a
// read error, a failed write) and the workers (bits 3-4: 2 to 5), byte 1 the chunk size, bytes
// 2 and 3 the byte after which the fault comes (in fours), byte 4 how many times the rest
// stands in the file: enough for output past the first blocks the console writes, where a
// failed write meets a run still under way.
#include "batch/chunk.hpp"
#include "batch/pair_file.hpp"
#include "console/console.hpp"
#include "input/text_file.hpp"
#include "report/process.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

enum class Fault { none, read_error, failed_write };

struct Run {
    int echo = 0;
    Fault fault = Fault::none;
    unsigned workers = 2;
    std::size_t chunk = 1;
    std::size_t fault_at = 0;
    std::size_t copies = 1;
};

// The file, copies times the bytes of data, handed out as a regular file would; with fail_at
// inside it, the bytes from there on cannot be read.
struct Source {
    const std::uint8_t* data;
    std::size_t data_size;
    std::size_t size;
    std::size_t fail_at;
    std::size_t at = 0; // where the next read of lines starts

    static long read_at(const void* context, unsigned char* buffer, std::size_t room,
                        long long offset) {
        const auto& source = *static_cast<const Source*>(context);
        const auto from = static_cast<std::size_t>(offset);
        const std::size_t end = std::min(source.fail_at, source.size);
        if (from >= end) {
            return from < source.size && room > 0 ? -1 : 0;
        }
        const std::size_t take = std::min(end - from, room);
        for (std::size_t i = 0; i < take; ++i) {
            buffer[i] = source.data[(from + i) % source.data_size];
        }
        return static_cast<long>(take);
    }

    static long read(void* context, unsigned char* buffer, std::size_t room) {
        auto& source = *static_cast<Source*>(context);
        const long got = read_at(context, buffer, room, static_cast<long long>(source.at));
        if (got > 0) {
            source.at += static_cast<std::size_t>(got);
        }
        return got;
    }
};

// What one child left: its two streams and its status.
struct Outcome {
    std::string out;
    std::string err;
    int status = -1;
};

std::string contents(int fd) {
    std::string bytes;
    char block[1 << 14];
    lseek(fd, 0, SEEK_SET);
    for (ssize_t got; (got = ::read(fd, block, sizeof block)) > 0;) {
        bytes.append(block, static_cast<std::size_t>(got));
    }
    return bytes;
}

// A file in memory for a child's stream; with room set, every write past room bytes fails.
int memory_file(const char* name, long long room) {
    const int fd = memfd_create(name, MFD_ALLOW_SEALING);
    if (fd < 0 || (room >= 0 && (ftruncate(fd, room) != 0 ||
                                 fcntl(fd, F_ADD_SEALS, F_SEAL_GROW | F_SEAL_SHRINK) != 0))) {
        std::abort();
    }
    return fd;
}

Outcome run_child(const Run& run, unsigned threads, const std::uint8_t* data, std::size_t size) {
    const bool failing_write = run.fault == Fault::failed_write;
    const int out =
        memory_file("stdout", failing_write ? static_cast<long long>(run.fault_at) : -1);
    const int err = memory_file("stderr", -1);
    const pid_t pid = fork();
    if (pid < 0) {
        std::abort();
    }
    if (pid == 0) {
        if (dup2(out, STDOUT_FILENO) < 0 || dup2(err, STDERR_FILENO) < 0) {
            _exit(126);
        }
        // The child inherits libFuzzer's handler that reports an exit as a finding; this one
        // runs first and ends the child with the program's own status.
        on_exit([](int status, void*) { _exit(status); }, nullptr);
        setenv("TARVEK_THREADS", std::to_string(threads).c_str(), 1);
        tarvek::chunk_bytes = run.chunk;
        tarvek::smallest_threaded_file_bytes = 0;
        tarvek::console_init();
        Source source{data, size, size * run.copies,
                      run.fault == Fault::read_error ? run.fault_at : SIZE_MAX};
        auto* file = new tarvek::TextFile;
        file->open_source(Source::read, &source, false, static_cast<long long>(source.size),
                          Source::read_at);
        char buffer[tarvek::line_buffer_bytes];
        tarvek::error_flag = 0;
        tarvek::run_open_pair_file(*file, "fuzz.txt", buffer, sizeof buffer, run.echo);
        tarvek::end_program(tarvek::error_flag);
    }
    int wait_status = 0;
    // libFuzzer's timer interrupts the wait every second.
    while (waitpid(pid, &wait_status, 0) < 0) {
        if (errno != EINTR) {
            std::abort();
        }
    }
    Outcome outcome;
    outcome.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -WTERMSIG(wait_status);
    outcome.out = contents(out);
    if (failing_write) {
        // The room of the sealed file is zeros where nothing was written.
        outcome.out.resize(outcome.out.find_last_not_of('\0') + 1);
    }
    outcome.err = contents(err);
    close(out);
    close(err);
    return outcome;
}

[[noreturn]] void differ(const char* what, const Outcome& one, const Outcome& many) {
    std::fprintf(stderr,
                 "threads_fuzz: %s differs: one thread status %d, %zu+%zu bytes; "
                 "threads status %d, %zu+%zu bytes\n",
                 what, one.status, one.out.size(), one.err.size(), many.status, many.out.size(),
                 many.err.size());
    std::fprintf(stderr, "one thread's standard error:\n%s\nthreads' standard error:\n%s\n",
                 one.err.c_str(), many.err.c_str());
    std::abort();
}

} // namespace

// The largest file a run makes of its input.
constexpr std::size_t most_file_bytes = std::size_t{1} << 18;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 6) {
        return 0;
    }
    Run run;
    run.echo = data[0] & 1;
    run.fault = static_cast<Fault>((data[0] >> 1) & 3);
    if (run.fault != Fault::none && run.fault != Fault::read_error &&
        run.fault != Fault::failed_write) {
        run.fault = Fault::none;
    }
    run.workers = 2 + ((data[0] >> 3) & 3);
    run.chunk = 1 + std::size_t{data[1]} * data[1] / 8;
    run.fault_at = (std::size_t{data[2]} | std::size_t{data[3]} << 8) * 4;
    const std::size_t file_bytes = size - 5;
    run.copies = 1 + std::size_t{data[4]} * data[4];
    run.copies = std::min(run.copies, std::max<std::size_t>(1, most_file_bytes / file_bytes));
    const Outcome one = run_child(run, 1, data + 5, file_bytes);
    const Outcome many = run_child(run, run.workers, data + 5, file_bytes);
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
