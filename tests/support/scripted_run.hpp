// The batch mode on a file in memory whose reads follow a script: a read error from some byte
// on, or only for the first read that reaches it; a file that grows while it is read; a writer
// that waits for each result; standard output that fails after some byte. Each run takes a
// child process of its own, since a fatal error ends the process, and gives what the child
// left: its two streams and its status. For the comparisons of the threaded mode with the
// one-thread loop, and of the one-thread loop with itself.
#pragma once

#include "batch/chunk.hpp"
#include "batch/pair_file.hpp"
#include "batch/threads_setting.hpp"
#include "console/console.hpp"
#include "input/text_file.hpp"
#include "report/process.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace test_support {

// The file: size bytes, data over and over.
struct ScriptedFile {
    const std::uint8_t* data = nullptr;
    std::size_t data_size = 0;
    std::size_t size = 0;
    // The bytes from fail_at on cannot be read: a read that reaches them hands out the bytes
    // before and the next fails. With fail_once the fault passes: only the byte at fail_at is
    // bad, the first read that starts there fails, and every read after it goes through.
    std::size_t fail_at = SIZE_MAX;
    bool fail_once = false;
    // With fail_whole, a read that reaches the bytes from fail_at on fails at once, handing out
    // nothing, as some file systems fail.
    bool fail_whole = false;
    // A file that grows: it holds grows_from bytes, the size it has when the run starts, until
    // a read reaches their end; from then on it holds all size.
    std::size_t grows_from = SIZE_MAX;
    // A file that shrinks: the first read that reaches the byte at shrinks_at finds that the
    // file ends there, and so does every read after it.
    std::size_t shrinks_at = SIZE_MAX;
    // Input from a writer that waits for each result, as through a pipe: a read hands out at
    // most one line, and fails unless what both streams hold has grown since the read before
    // it (every line of such a file gives output).
    bool waits_for_results = false;
};

struct ScriptedRun {
    int echo = 0;
    std::size_t chunk_bytes = 1;
    long long stdout_room = -1; // standard output takes this many bytes, then every write fails
};

struct Outcome {
    std::string out;
    std::string err;
    int status = -1;
};

namespace scripted {

// The reads of a ScriptedFile, from the reader of lines or from any thread at an offset.
class Source {
  public:
    explicit Source(const ScriptedFile& file)
        : file_(file), end_(std::min(file.grows_from, file.size)) {}

    static long read_at(const void* context, unsigned char* buffer, std::size_t room,
                        long long offset) {
        return static_cast<const Source*>(context)->read_at(buffer, room,
                                                            static_cast<std::size_t>(offset));
    }

    static long read(void* context, unsigned char* buffer, std::size_t room) {
        auto& source = *static_cast<Source*>(context);
        if (source.file_.waits_for_results && !source.next_line(room)) {
            return -1;
        }
        const long got = source.read_at(buffer, room, source.at_);
        if (got > 0) {
            source.at_ += static_cast<std::size_t>(got);
        }
        return got;
    }

    long long size_at_start() const { return static_cast<long long>(end_.load()); }

  private:
    // The room for the next line alone, or false where the results of the line before it are
    // not written yet.
    bool next_line(std::size_t& room) {
        struct stat out {};
        struct stat err {};
        if (fstat(STDOUT_FILENO, &out) != 0 || fstat(STDERR_FILENO, &err) != 0) {
            return false;
        }
        const off_t written = out.st_size + err.st_size;
        if (at_ > 0 && written <= written_) {
            return false;
        }
        written_ = written;
        for (std::size_t i = 0; i < room && at_ + i < file_.size; ++i) {
            if (file_.data[(at_ + i) % file_.data_size] == '\n') {
                room = i + 1;
                break;
            }
        }
        return true;
    }

    long read_at(unsigned char* buffer, std::size_t room, std::size_t from) const {
        std::size_t end = end_.load();
        if (from + room >= end && end < file_.size) {
            end_.store(file_.size); // this read finds the end: the file grows after it
        }
        if (from <= file_.shrinks_at && file_.shrinks_at < from + room) {
            shrunk_.store(true);
        }
        if (shrunk_.load()) {
            end = std::min(end, file_.shrinks_at);
        }
        std::size_t readable = end;
        const std::size_t bad = file_.fail_at;
        const bool passed = file_.fail_once && (failed_.load() || from > bad || from + room <= bad);
        if (file_.fail_whole) {
            if (bad < end && from + room > bad && from < end && room > 0) {
                return -1;
            }
        } else if (bad < end && !passed) {
            if (from < bad) {
                readable = bad;
            } else if (from < end && room > 0 && !(file_.fail_once && failed_.exchange(true))) {
                return -1;
            }
        }
        if (from >= readable) {
            return 0;
        }
        const std::size_t take = std::min(readable - from, room);
        for (std::size_t i = 0; i < take; ++i) {
            buffer[i] = file_.data[(from + i) % file_.data_size];
        }
        return static_cast<long>(take);
    }

    const ScriptedFile& file_;
    std::size_t at_ = 0; // where the next read of lines starts
    off_t written_ = 0;  // what both streams held at the last read of lines
    mutable std::atomic<std::size_t> end_;
    mutable std::atomic<bool> failed_{false};
    mutable std::atomic<bool> shrunk_{false};
};

inline std::string contents(int fd) {
    std::string bytes;
    char block[1 << 14];
    lseek(fd, 0, SEEK_SET);
    for (ssize_t got; (got = ::read(fd, block, sizeof block)) > 0;) {
        bytes.append(block, static_cast<std::size_t>(got));
    }
    return bytes;
}

// A file in memory for a child's stream; with room set, every write past room bytes fails.
inline int memory_file(const char* name, long long room) {
    const int fd = memfd_create(name, MFD_ALLOW_SEALING);
    if (fd < 0 || (room >= 0 && (ftruncate(fd, room) != 0 ||
                                 fcntl(fd, F_ADD_SEALS, F_SEAL_GROW | F_SEAL_SHRINK) != 0))) {
        std::abort();
    }
    return fd;
}

} // namespace scripted

// Runs the batch mode on file with threads workers (0: the one-thread loop; 1: one worker and
// the writer beside it, as into a regular file), in a child.
inline Outcome run_scripted(const ScriptedFile& file, const ScriptedRun& run, unsigned threads) {
    const bool failing_write = run.stdout_room >= 0;
    const int out = scripted::memory_file("stdout", run.stdout_room);
    const int err = scripted::memory_file("stderr", -1);
    const pid_t pid = fork();
    if (pid < 0) {
        std::abort();
    }
    if (pid == 0) {
        if (dup2(out, STDOUT_FILENO) < 0 || dup2(err, STDERR_FILENO) < 0) {
            _exit(126);
        }
        // The child inherits the handlers of whatever runs the test (libFuzzer reports an
        // exit as a finding); this one runs first and ends the child with the program's own
        // status.
        on_exit([](int status, void*) { _exit(status); }, nullptr);
        setenv("TARVEK_THREADS", std::to_string(threads == 0 ? 1 : threads).c_str(), 1);
        tarvek::writer_beside_one_thread = threads != 0;
        tarvek::chunk_bytes = run.chunk_bytes;
        tarvek::smallest_threaded_file_bytes = 0;
        tarvek::console_init();
        auto* source = new scripted::Source(file);
        auto* text_file = new tarvek::TextFile;
        text_file->open_source(scripted::Source::read, source, file.waits_for_results,
                               source->size_at_start(), scripted::Source::read_at);
        char buffer[tarvek::line_buffer_bytes];
        tarvek::error_flag = 0;
        tarvek::run_open_pair_file(*text_file, "scripted.txt", buffer, sizeof buffer, run.echo);
        tarvek::end_program(tarvek::error_flag);
    }
    int wait_status = 0;
    // A timer (libFuzzer's, every second) may interrupt the wait.
    while (waitpid(pid, &wait_status, 0) < 0) {
        if (errno != EINTR) {
            std::abort();
        }
    }
    Outcome outcome;
    outcome.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -WTERMSIG(wait_status);
    outcome.out = scripted::contents(out);
    if (failing_write) {
        // The room of the sealed file is zeros where nothing was written.
        outcome.out.resize(outcome.out.find_last_not_of('\0') + 1);
    }
    outcome.err = scripted::contents(err);
    close(out);
    close(err);
    return outcome;
}

} // namespace test_support
