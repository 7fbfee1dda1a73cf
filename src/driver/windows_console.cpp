#include "driver/windows_console.hpp"

#include "driver/cp437.hpp"

#include <io.h>
#include <windows.h>

#include <algorithm>
#include <array>

namespace tarvek {
namespace {

bool stdout_is_console = false;
bool stderr_is_console = false;

HANDLE handle_of(int fd) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

} // namespace

bool stream_is_windows_console(int fd) {
    const HANDLE handle = handle_of(fd);
    DWORD mode = 0;
    // A console answers GetConsoleMode; a file, a pipe, the NUL device or a printer do not.
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

std::size_t write_own_text_to_console(int fd, const char* cp437_text, std::size_t size) {
    const HANDLE handle = handle_of(fd);
    // A piece at a time: a byte takes up to 2 code units (a newline becomes CR LF).
    constexpr std::size_t piece_bytes = 2048;
    std::array<wchar_t, 2 * piece_bytes> units;
    std::size_t done = 0;
    while (done < size) {
        const std::size_t piece = std::min(piece_bytes, size - done);
        const wchar_t* next = units.data();
        const wchar_t* const end = cp437_to_console_utf16(cp437_text + done, piece, units.data());
        while (next < end) {
            DWORD written = 0;
            if (WriteConsoleW(handle, next, static_cast<DWORD>(end - next), &written, nullptr) ==
                    0 ||
                written == 0) {
                return done;
            }
            next += written;
        }
        done += piece;
    }
    return done;
}

void windows_console_init() {
    stdout_is_console = stream_is_windows_console(_fileno(stdout));
    stderr_is_console = stream_is_windows_console(_fileno(stderr));
}

bool put_own_text_on_console(std::FILE* stream, const char* cp437_text, std::size_t size) {
    if (!(stream == stdout ? stdout_is_console : stderr_is_console)) {
        return false;
    }
    // What stdio holds for either stream was written before the text (both may be the one
    // console), and a console failure leaves the rest to stdio, whose error the program reports.
    std::fflush(stdout);
    std::fflush(stream);
    const std::size_t done = write_own_text_to_console(_fileno(stream), cp437_text, size);
    std::fwrite(cp437_text + done, 1, size - done, stream);
    return true;
}

} // namespace tarvek
