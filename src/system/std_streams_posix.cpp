#include "system/std_streams.hpp"

#include "system/try_again_posix.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace tarvek {
namespace {

// Which of standard input, output and error were closed at start.
bool closed_at_start[3] = {false, false, false};

} // namespace

void plug_closed_streams() {
    for (int stream = 0; stream < 3; ++stream) {
        if (fcntl(stream, F_GETFD) != -1 || errno != EBADF) {
            continue;
        }
        // Read-only: a write to it fails. open takes the lowest free number, which is this one.
        const int placeholder = open("/dev/null", O_RDONLY);
        if (placeholder >= 0 && placeholder != stream) {
            dup2(placeholder, stream);
            close(placeholder);
        }
        closed_at_start[stream] = true;
    }
}

void fail_writes_past_size_limit() {
    // The write then fails with EFBIG. The setting holds for every thread of the run.
    static_cast<void>(std::signal(SIGXFSZ, SIG_IGN));
}

void widen_stdout_pipe() {
#if defined(F_SETPIPE_SZ)
    // What an unprivileged process may ask for by default; a refusal leaves the pipe as it was.
    constexpr int pipe_bytes = 1 << 20;
    struct stat out;
    if (!closed_at_start[stdout_stream] && fstat(stdout_stream, &out) == 0 &&
        S_ISFIFO(out.st_mode)) {
        static_cast<void>(fcntl(stdout_stream, F_SETPIPE_SZ, pipe_bytes));
    }
#endif
}

bool stream_is_terminal(int stream) {
    return !closed_at_start[stream] && isatty(stream) == 1;
}

bool stream_is_file(int stream) {
    struct stat info;
    return !closed_at_start[stream] && fstat(stream, &info) == 0 && S_ISREG(info.st_mode);
}

bool streams_share_target() {
    if (closed_at_start[stdout_stream] || closed_at_start[stderr_stream]) {
        return false;
    }
    struct stat out;
    struct stat err;
    if (fstat(stdout_stream, &out) != 0 || fstat(stderr_stream, &err) != 0 ||
        out.st_dev != err.st_dev || out.st_ino != err.st_ino) {
        return false;
    }
    // Both sent to /dev/null share nothing that shows: no order there to keep.
    struct stat null;
    return stat("/dev/null", &null) != 0 || out.st_dev != null.st_dev || out.st_ino != null.st_ino;
}

bool stdout_can_write_for_stderr() {
    struct stat out;
    if (fstat(stdout_stream, &out) != 0 ||
        !(S_ISREG(out.st_mode) || S_ISFIFO(out.st_mode) || S_ISSOCK(out.st_mode))) {
        return false;
    }
    const auto writable = [](int stream) {
        const int flags = fcntl(stream, F_GETFL);
        return flags != -1 && (flags & O_ACCMODE) != O_RDONLY;
    };
    return writable(stdout_stream) && writable(stderr_stream);
}

bool write_stream(int stream, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t put = write(stream, data, size);
        if (put >= 0) {
            data += put;
            size -= static_cast<std::size_t>(put);
            continue;
        }
        if (!try_again(stream, POLLOUT)) {
            return false;
        }
    }
    return true;
}

} // namespace tarvek
