// Fuzzes the batch file mode: the input is written to a temporary file, which goes through
// the whole batch loop with the echo off and on, and must find an error both times or neither.
// Results go to /dev/null; run with -close_fd_mask=2 to keep the line errors off the screen.
#include "batch/pair_file.hpp"
#include "input/text_file.hpp"
#include "report/process.hpp"
#include "temp_input.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The line buffer, on the heap and of the program's size, so that an overrun is caught.
char* file_line_buffer = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (std::freopen("/dev/null", "w", stdout) == nullptr) {
        std::abort();
    }
    fuzz::make_temp_input();
    file_line_buffer = static_cast<char*>(std::calloc(1, tarvek::line_buffer_bytes));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(fuzz::input_path.c_str(), "wb");
    if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) {
        std::abort();
    }
    // The echo copies comment and blank lines and nothing more: the same lines are errors with
    // it and without.
    unsigned char error_flags[2] = {};
    for (const int echo : {0, 1}) {
        tarvek::error_flag = 0;
        tarvek::run_pair_file(fuzz::input_path.c_str(), file_line_buffer, tarvek::line_buffer_bytes,
                              echo);
        error_flags[echo] = tarvek::error_flag;
    }
    if (error_flags[0] != error_flags[1]) {
        std::abort();
    }
    return 0;
}
