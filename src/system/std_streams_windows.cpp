#include "system/std_streams.hpp"

#include "system/handle_identity_windows.hpp"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <climits>

namespace tarvek {
namespace {

// Which of standard input, output and error had no handle at start.
bool closed_at_start[3] = {false, false, false};

// The largest count one _write takes (an unsigned int), well above any block written here.
constexpr std::size_t most_bytes_a_write = 1u << 30;

// Bytes written to a console are converted a piece of at most this many at a time; no line of
// the program is longer.
constexpr std::size_t console_piece_bytes = 2048;

bool is_console(HANDLE handle) {
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

// Writes count code units to the console, each newline as CR LF; false when the console failed.
bool write_units(HANDLE handle, const wchar_t* units, std::size_t count) {
    std::array<wchar_t, 2 * console_piece_bytes> shown;
    wchar_t* end = shown.data();
    for (std::size_t i = 0; i < count; ++i) {
        if (units[i] == L'\n') {
            *end++ = L'\r';
        }
        *end++ = units[i];
    }
    for (const wchar_t* next = shown.data(); next < end;) {
        DWORD written = 0;
        if (WriteConsoleW(handle, next, static_cast<DWORD>(end - next), &written, nullptr) == 0 ||
            written == 0) {
            return false;
        }
        next += written;
    }
    return true;
}

// A console shows the bytes it is given in its own code page, where UTF-8 (a file name, which
// the program takes in UTF-8, or a comment of a file saved in it) comes out as garbage unless
// that is 65001. So the bytes go through the console's Unicode interface: UTF-8 as the
// characters it encodes, any other bytes as the console's code page shows them.
bool write_to_console(HANDLE handle, const char* data, std::size_t size) {
    const bool utf8 =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, data,
                            static_cast<int>(std::min<std::size_t>(size, INT_MAX)), nullptr, 0) > 0;
    const UINT code_page = utf8 ? CP_UTF8 : GetConsoleOutputCP();
    std::array<wchar_t, console_piece_bytes> units;
    while (size > 0) {
        std::size_t piece = std::min(console_piece_bytes, size);
        if (piece < size) {
            // A piece ends after a line, or before a UTF-8 character, never inside one.
            std::size_t end = piece;
            while (end > 0 && data[end - 1] != '\n') {
                --end;
            }
            if (end == 0 && utf8) {
                end = piece;
                while (end > 1 && (static_cast<unsigned char>(data[end]) & 0xc0) == 0x80) {
                    --end;
                }
            }
            piece = end > 0 ? end : piece;
        }
        const int count = MultiByteToWideChar(code_page, 0, data, static_cast<int>(piece),
                                              units.data(), static_cast<int>(units.size()));
        if (count <= 0 || !write_units(handle, units.data(), static_cast<std::size_t>(count))) {
            return false;
        }
        data += piece;
        size -= piece;
    }
    return true;
}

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

bool stream_is_file(int stream) {
    if (closed_at_start[stream]) {
        return false;
    }
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(stream));
    return handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_DISK;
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

// Two handles share a target only as one file or pipe (a console takes no blocks); Windows
// gives no plain way to ask a handle what it was opened for: taken as opened to write.
bool stdout_can_write_for_stderr() {
    return true;
}

bool write_stream(int stream, const char* data, std::size_t size) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(stream));
    if (is_console(handle)) {
        return write_to_console(handle, data, size);
    }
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
