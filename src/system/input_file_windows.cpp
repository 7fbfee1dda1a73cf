#include "system/input_file.hpp"

#include "system/handle_identity_windows.hpp"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cstdio>

namespace tarvek {
namespace {

// A directory opens on POSIX and then fails to read, but Windows refuses to open it: give it a
// handle whose every read fails, so that both report the same read error.
constexpr InputHandle unreadable_directory = -2;

bool is_directory(const char* name) {
    struct _stat info;
    return _stat(name, &info) == 0 && (info.st_mode & _S_IFMT) == _S_IFDIR;
}

// Whether the standard stream writes to the file or pipe of handle; st_ino is always 0 here.
bool writes_to(int stream, HANDLE handle) {
    const auto out = reinterpret_cast<HANDLE>(_get_osfhandle(stream));
    return out != INVALID_HANDLE_VALUE && same_file_or_pipe(handle, out);
}

} // namespace

InputHandle open_input(const char* name) {
    const int fd = _open(name, _O_RDONLY | _O_BINARY);
    return fd < 0 && is_directory(name) ? unreadable_directory : fd;
}

long read_input(InputHandle input, unsigned char* buffer, std::size_t size) {
    if (input == unreadable_directory) {
        return -1;
    }
    // _read takes an unsigned int count: the reader's blocks are far smaller.
    return _read(input, buffer, static_cast<unsigned>(size));
}

long read_input_at(InputHandle input, unsigned char* buffer, std::size_t size, long long offset) {
    if (input == unreadable_directory) {
        return -1;
    }
    // A read with an offset of its own: the handle's file position does not matter.
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(input));
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(static_cast<unsigned long long>(offset) & 0xffffffffu);
    at.OffsetHigh = static_cast<DWORD>(static_cast<unsigned long long>(offset) >> 32);
    DWORD got = 0;
    if (ReadFile(handle, buffer, static_cast<DWORD>(size), &got, &at) == 0) {
        return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
    }
    return static_cast<long>(got);
}

std::FILE* input_stream(InputHandle input) {
    return input == unreadable_directory ? nullptr : _fdopen(input, "rb");
}

bool close_input(InputHandle input) {
    return input == unreadable_directory || _close(input) == 0;
}

bool input_may_wait(InputHandle input) {
    if (input == unreadable_directory) {
        return false;
    }
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(input));
    return handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK;
}

long long input_size(InputHandle input) {
    return input_may_wait(input) || input == unreadable_directory ? -1 : _filelengthi64(input);
}

unsigned input_is_output(InputHandle input) {
    if (input == unreadable_directory) {
        return 0;
    }
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(input));
    if (handle == INVALID_HANDLE_VALUE) {
        return 0;
    }
    const DWORD type = GetFileType(handle);
    if (type == FILE_TYPE_DISK) {
        const long long position = _telli64(input);
        const long long size = _filelengthi64(input);
        if (position < 0 || position >= size) {
            return 0;
        }
    } else if (type != FILE_TYPE_PIPE) {
        return 0;
    }
    // A pipe is the program's own output whatever it holds now.
    return (writes_to(1, handle) ? input_is_stdout : 0) |
           (writes_to(2, handle) ? input_is_stderr : 0);
}

} // namespace tarvek
