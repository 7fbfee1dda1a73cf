/*
 * Prints a line's outcome at once, where CollectedLine stores it in a chunk; both report bad lines
 * through print_line_error.
 */
#include "driver/pair_line.hpp"

#include "driver/console.hpp"
#include "driver/process.hpp"
#include "driver/report.hpp"

namespace tarvek {

void print_line_error(unsigned long long line_number, const char* message) {
    err_printf("Error in line %llu:  %s\a\n", line_number, message);
    // Only recorded here, so the lines after a bad one still run.
    error_flag = 1;
}

void PrintedLine::echo(const char* text) {
    out_text(text);
}

void PrintedLine::error(const char* message) {
    print_line_error(line_number, message);
}

void PrintedLine::result() {
    print_result();
}

} // namespace tarvek
