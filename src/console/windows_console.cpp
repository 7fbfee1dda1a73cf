#include "console/windows_console.hpp"

#include "console/cp437.hpp"

#include <io.h>
#include <windows.h>

#include <algorithm>
#include <array>

namespace tarvek {
namespace {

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

} // namespace tarvek
