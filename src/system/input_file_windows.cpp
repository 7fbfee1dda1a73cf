#include "system/input_file.hpp"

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

// The volume and file index that name a file on Windows, where st_ino is always 0.
bool file_identity(int fd, BY_HANDLE_FILE_INFORMATION& info) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    return handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_DISK &&
           GetFileInformationByHandle(handle, &info) != 0;
}

bool same_file(const BY_HANDLE_FILE_INFORMATION& a, int fd) {
    BY_HANDLE_FILE_INFORMATION b;
    return file_identity(fd, b) && a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
           a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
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
    BY_HANDLE_FILE_INFORMATION info;
    if (input == unreadable_directory || !file_identity(input, info)) {
        return 0;
    }
    const long long position = _telli64(input);
    const long long size = _filelengthi64(input);
    if (position < 0 || position >= size) {
        return 0;
    }
    return (same_file(info, 1) ? input_is_stdout : 0) | (same_file(info, 2) ? input_is_stderr : 0);
}

} // namespace tarvek
