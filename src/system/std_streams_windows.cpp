#include "system/std_streams.hpp"

#include "system/handle_identity_windows.hpp"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace tarvek {
namespace {

// Which of standard input, output and error had no handle at start.
bool closed_at_start[3] = {false, false, false};

// The largest count one _write takes (an unsigned int), well above any block written here.
constexpr std::size_t most_bytes_a_write = 1u << 30;

} // namespace

void plug_closed_streams() {
    for (int stream = 0; stream < 3; ++stream) {
        const intptr_t handle = _get_osfhandle(stream);
        if (handle != -1 && handle != -2) {
            continue;
        }
        // Read-only: a write to it fails, as on a closed standard output elsewhere.
        const int placeholder = _open("NUL", _O_RDONLY | _O_BINARY);
        if (placeholder >= 0 && placeholder != stream) {
            _dup2(placeholder, stream);
            _close(placeholder);
        }
        closed_at_start[stream] = true;
    }
}

// A write past a limit on file sizes fails there without a signal.
void fail_writes_past_size_limit() {}

// A pipe's buffer is set by whoever made it.
void widen_stdout_pipe() {}

// A Windows console keeps the program's code page 437 bytes as they are.
bool stream_is_terminal(int) {
    return false;
}

bool streams_share_target() {
    if (closed_at_start[stdout_stream] || closed_at_start[stderr_stream]) {
        return false;
    }
    const auto out = reinterpret_cast<HANDLE>(_get_osfhandle(stdout_stream));
    const auto err = reinterpret_cast<HANDLE>(_get_osfhandle(stderr_stream));
    if (out == INVALID_HANDLE_VALUE || err == INVALID_HANDLE_VALUE) {
        return false;
    }
    if (out == err) {
        return true;
    }
    // A process has one console at most. Any other device (NUL) shows no order to keep.
    DWORD mode = 0;
    if (GetConsoleMode(out, &mode) != 0) {
        return GetConsoleMode(err, &mode) != 0;
    }
    return same_file_or_pipe(out, err);
}

bool write_stream(int stream, const char* data, std::size_t size) {
    while (size > 0) {
        const std::size_t part = size < most_bytes_a_write ? size : most_bytes_a_write;
        // _write turns each newline into CR LF on a stream in text mode, as the DOS program's
        // output was; it returns the bytes taken from data.
        const int put = _write(stream, data, static_cast<unsigned>(part));
        if (put <= 0) {
            return false;
        }
        data += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

} // namespace tarvek
