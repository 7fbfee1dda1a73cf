// Whether two Windows handles lead to one file or pipe. Each way below answers where the
// system can tell, and no where it cannot; wine, for one, gives the standard handles a Linux
// process passes on a file id, on a volume it numbers 0, but no file index.
#pragma once

#include <windows.h>

#include <cstring>

namespace tarvek::handle_identity {

// Handles duplicated from one another, as 2>&1 makes them, are one object (Windows 10 on).
inline bool one_object(HANDLE a, HANDLE b) {
    using Compare = BOOL(WINAPI*)(HANDLE, HANDLE);
    const HMODULE kernel = GetModuleHandleW(L"kernelbase.dll");
    const auto compare = kernel != nullptr ? reinterpret_cast<Compare>(reinterpret_cast<void*>(
                                                 GetProcAddress(kernel, "CompareObjectHandles")))
                                           : nullptr;
    return compare != nullptr && compare(a, b) != 0;
}

// The volume and the 128-bit file id: for files, and for pipes where the system gives one. A
// volume numbered 0 is one the system could not name.
inline bool same_file_id(HANDLE a, HANDLE b) {
    FILE_ID_INFO first;
    FILE_ID_INFO second;
    return GetFileInformationByHandleEx(a, FileIdInfo, &first, sizeof first) != 0 &&
           GetFileInformationByHandleEx(b, FileIdInfo, &second, sizeof second) != 0 &&
           (first.VolumeSerialNumber == second.VolumeSerialNumber ||
            first.VolumeSerialNumber == 0 || second.VolumeSerialNumber == 0) &&
           std::memcmp(&first.FileId, &second.FileId, sizeof first.FileId) == 0;
}

// The volume and file index of a file, on file systems without 128-bit ids.
inline bool same_file_index(HANDLE a, HANDLE b) {
    BY_HANDLE_FILE_INFORMATION first;
    BY_HANDLE_FILE_INFORMATION second;
    return GetFileInformationByHandle(a, &first) != 0 &&
           GetFileInformationByHandle(b, &second) != 0 &&
           first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh &&
           first.nFileIndexLow == second.nFileIndexLow;
}

// A pipe's name, which an anonymous pipe has too.
inline bool same_pipe_name(HANDLE a, HANDLE b) {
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

} // namespace tarvek::handle_identity

namespace tarvek {

// Whether a and b are the same file on a disk, or the same pipe.
inline bool same_file_or_pipe(HANDLE a, HANDLE b) {
    using namespace handle_identity;
    const DWORD type = GetFileType(a);
    if (type != GetFileType(b) || (type != FILE_TYPE_DISK && type != FILE_TYPE_PIPE)) {
        return false;
    }
    return one_object(a, b) || same_file_id(a, b) ||
           (type == FILE_TYPE_DISK ? same_file_index(a, b) : same_pipe_name(a, b));
}

} // namespace tarvek
