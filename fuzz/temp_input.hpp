// The temporary file a harness writes each input to, for code that reads a file by name.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzz {

// The path of the temporary input file, once make_temp_input has made it.
inline std::string input_path;

// Makes the empty temporary input file, removed again when the process ends.
inline void make_temp_input() {
    std::string name = (std::filesystem::temp_directory_path() / "tarvek-fuzz-XXXXXX").string();
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        std::abort();
    }
    close(fd);
    input_path = name;
    std::atexit([] { std::remove(input_path.c_str()); });
}

} // namespace fuzz
