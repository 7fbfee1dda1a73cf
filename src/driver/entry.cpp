/*
 * Carries one run from banner to exit: the argument count picks run_arg_pair or the usage text,
 * and error_flag becomes the exit status.
 */
#include "driver/entry.hpp"

#include "coords/fold.hpp"
#include "driver/arg_pair.hpp"
#include "driver/console.hpp"
#include "driver/usage.hpp"

#include <cstdio>
#include <cstdlib>

namespace tarvek {

unsigned char error_flag = 0;

char* line_buffer = nullptr;

namespace {

constexpr const char* banner = "\nTARVEK.EXE, VERSION 3.02 - A PUBLIC DOMAIN PROGRAM BY PELLIMAR\n";

} // namespace

void program_entry(int count, char** args) {
    fold_args(count, args);
    out_printf("%s", banner);
    line_buffer = static_cast<char*>(std::malloc(line_buffer_bytes));
    if (line_buffer == nullptr) {
        err_printf("Not enough memory\a\n");
        // Does not return, so the code below never runs with a null line_buffer.
        end_program(1);
    }
    switch (count) {
    case 5:
        run_arg_pair(args);
        break;
    default:
        show_usage();
        break;
    }
    end_program(error_flag);
}

void end_program(int status) {
    std::fflush(stdout);
    // Runs the console_flush that console_init registered, so lines still collected after the
    // fflush above reach stdio before its final flush.
    std::exit(status);
}

} // namespace tarvek
