// Fuzzes the batch file mode: the input is written to a temporary file, which goes through
// the whole batch loop with the echo off and on. Results go to /dev/null; run with
// -close_fd_mask=2 to keep the line errors off the screen.
#include "driver/entry.hpp"
#include "driver/pair_file.hpp"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// The temporary file every input is written to.
std::string input_path;

// The line buffer, on the heap and of the program's size, so that an overrun is caught.
char* file_line_buffer = nullptr;

void remove_input() {
    std::remove(input_path.c_str());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (std::freopen("/dev/null", "w", stdout) == nullptr) {
        std::abort();
    }
    std::string name = (std::filesystem::temp_directory_path() / "tarvek-fuzz-XXXXXX").string();
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        std::abort();
    }
    close(fd);
    input_path = name;
    std::atexit(remove_input);
    file_line_buffer = static_cast<char*>(std::malloc(tarvek::line_buffer_bytes));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(input_path.c_str(), "wb");
    if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) {
        std::abort();
    }
    for (const int echo : {0, 1}) {
        tarvek::error_flag = 0;
        tarvek::run_pair_file(input_path.c_str(), file_line_buffer, echo);
        if (tarvek::error_flag > 1) {
            std::abort();
        }
    }
    return 0;
}
