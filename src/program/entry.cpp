#include "program/entry.hpp"

#include "batch/pair_file.hpp"
#include "console/console.hpp"
#include "coords/fold.hpp"
#include "input/text_file.hpp"
#include "program/arg_pair.hpp"
#include "program/find_switch.hpp"
#include "program/usage.hpp"
#include "report/process.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tarvek {

namespace {

constexpr const char* banner = "\nTARVEK.EXE, VERSION 3.02 - A PUBLIC DOMAIN PROGRAM BY PELLIMAR\n";

// A heap copy of text, or nullptr when memory cannot be had.
char* copy_text(const char* text) {
    const std::size_t size = std::strlen(text) + 1;
    void* copy = std::malloc(size);
    return copy != nullptr ? static_cast<char*>(std::memcpy(copy, text, size)) : nullptr;
}

} // namespace

void program_entry(int count, char** args) {
    // File systems here are case-sensitive: the file is opened, and named in messages, as typed.
    char* typed_file_name = count >= 2 ? copy_text(args[1]) : nullptr;
    fold_args(count, args);
    console_init();
    out_text(banner);
    // Zeroed: the scan of a line reads bytes past its end, which must hold defined values.
    line_buffer = static_cast<char*>(std::calloc(1, line_buffer_bytes));
    if (line_buffer == nullptr || (count >= 2 && typed_file_name == nullptr)) {
        out_of_memory();
    }
    switch (count) {
    case 2:
        run_pair_file(typed_file_name, line_buffer, line_buffer_bytes, 0);
        break;
    case 3:
        if (find_switch(count, args, "/C", 0) != nullptr) {
            run_pair_file(typed_file_name, line_buffer, line_buffer_bytes, 1);
        } else {
            show_usage();
        }
        break;
    case 5:
        run_arg_pair(args);
        break;
    default:
        show_usage();
        break;
    }
    end_program(error_flag);
}

} // namespace tarvek
