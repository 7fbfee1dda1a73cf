#include "driver/pair_file.hpp"

#include "coords/coords.hpp"
#include "driver/console.hpp"
#include "driver/entry.hpp"
#include "driver/line_scan.hpp"
#include "driver/report.hpp"
#include "driver/text_file.hpp"
#include "geo/geo.hpp"

#include <cstddef>
#include <cstdio>
#include <memory>
#include <new>

namespace tarvek {

void run_pair_file(const char* file_name, char* line_buffer, int echo) {
    // The reader's block is large: keep it off the stack.
    const std::unique_ptr<TextFile> file(new (std::nothrow) TextFile);
    if (file == nullptr) {
        out_of_memory();
    }
    switch (file->open(file_name)) {
    case TextFile::OpenStatus::opened:
        break;
    case TextFile::OpenStatus::cannot_open:
        err_printf("Can't open file %s\a\n", file_name);
        end_program(1);
    case TextFile::OpenStatus::no_memory:
        out_of_memory();
    }
    // Every result line is a valid input line: reading the output would never end.
    if (file->is_output()) {
        err_printf("Input file %s is the output file\a\n", file_name);
        end_program(1);
    }
    file->set_wait_hook(flush_output);
    print_header();

    // Wide enough never to wrap, so an error past line 65,535 names its own line.
    unsigned long long line_number = 0;
    for (;;) {
        // Once a write has failed nothing more reaches the output: stop instead of reading on.
        if (std::ferror(stdout) != 0) {
            end_program(1);
        }
        ++line_number;
        std::size_t length = 0;
        const TextFile::ReadStatus status =
            file->read_line(line_buffer, line_buffer_bytes, &length);
        if (status == TextFile::ReadStatus::end) {
            break;
        }
        if (status == TextFile::ReadStatus::error) {
            err_printf("Error reading file %s\a\n", file_name);
            end_program(1);
        }
        const int tokens = scan_pair_line(line_buffer, length);
        if (tokens == 0 || latitude1_text[0] == ':') {
            if (echo != 0) {
                // From the second character: the colon, or the first blank, is dropped.
                out_printf("%s", line_buffer + 1);
            }
            continue;
        }
        if (tokens < 4) {
            err_printf("Error in line %llu:  Partial coordinate\a\n", line_number);
            error_flag = 1;
            continue;
        }
        if (evaluate_pair() == 0) {
            err_printf("Error in line %llu:  %s\a\n", line_number, error_message);
            error_flag = 1;
            continue;
        }
        print_result();
    }
    if (!file->close()) {
        err_printf("Couldn't close file %s\a\n", file_name);
        end_program(1);
    }
}

} // namespace tarvek
