#include "system/std_streams.hpp"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstring>

namespace tarvek {
namespace {

// Which of standard input, output and error had no handle at start.
bool closed_at_start[3] = {false, false, false};

// The largest count one _write takes (an unsigned int), well above any block written here.
constexpr std::size_t most_bytes_a_write = 1u << 30;

// The ways to tell that two handles write to one file or pipe; each answers where the
// system can tell, and no where it cannot.

// Handles duplicated from one another, as 2>&1 makes them, are one object (Windows 10 on).
bool one_object(HANDLE a, HANDLE b) {
    using Compare = BOOL(WINAPI*)(HANDLE, HANDLE);
    const HMODULE kernel = GetModuleHandleW(L"kernelbase.dll");
    const auto compare = kernel != nullptr ? reinterpret_cast<Compare>(reinterpret_cast<void*>(
                                                 GetProcAddress(kernel, "CompareObjectHandles")))
                                           : nullptr;
    return compare != nullptr && compare(a, b) != 0;
}

// The volume and the 128-bit file id: for files, and for pipes where the system gives one.
bool same_file_id(HANDLE a, HANDLE b) {
    FILE_ID_INFO first;
    FILE_ID_INFO second;
    return GetFileInformationByHandleEx(a, FileIdInfo, &first, sizeof first) != 0 &&
           GetFileInformationByHandleEx(b, FileIdInfo, &second, sizeof second) != 0 &&
           first.VolumeSerialNumber == second.VolumeSerialNumber &&
           std::memcmp(&first.FileId, &second.FileId, sizeof first.FileId) == 0;
}

// The volume and file index of a file, on file systems without 128-bit ids.
bool same_file_index(HANDLE a, HANDLE b) {
    BY_HANDLE_FILE_INFORMATION first;
    BY_HANDLE_FILE_INFORMATION second;
    return GetFileInformationByHandle(a, &first) != 0 &&
           GetFileInformationByHandle(b, &second) != 0 &&
           first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh &&
           first.nFileIndexLow == second.nFileIndexLow;
}

// A pipe's name, which an anonymous pipe has too.
bool same_pipe_name(HANDLE a, HANDLE b) {
    // A FILE_NAME_INFO and room for a name of 255 characters.
    struct Name {
        FILE_NAME_INFO info;
        WCHAR room[256];
    };
    Name first{};
    Name second{};
    return GetFileInformationByHandleEx(a, FileNameInfo, &first, sizeof first) != 0 &&
           GetFileInformationByHandleEx(b, FileNameInfo, &second, sizeof second) != 0 &&
           first.info.FileNameLength != 0 &&
           first.info.FileNameLength == second.info.FileNameLength &&
           std::memcmp(first.info.FileName, second.info.FileName, first.info.FileNameLength) == 0;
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
    const DWORD type = GetFileType(out);
    if (type != GetFileType(err)) {
        return false;
    }
    switch (type) {
    case FILE_TYPE_CHAR: {
        // A process has one console at most. Any other device (NUL) shows no order to keep.
        DWORD mode = 0;
        return GetConsoleMode(out, &mode) != 0 && GetConsoleMode(err, &mode) != 0;
    }
    case FILE_TYPE_DISK:
    case FILE_TYPE_PIPE:
        return one_object(out, err) || same_file_id(out, err) ||
               (type == FILE_TYPE_DISK ? same_file_index(out, err) : same_pipe_name(out, err));
    default:
        return false;
    }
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
