#include "driver/pair_line.hpp"

#include "driver/console.hpp"
#include "driver/process.hpp"

namespace tarvek {

void print_line_error(unsigned long long line_number, const char* message) {
    err_printf("Error in line %llu:  %s\a\n", line_number, message);
    error_flag = 1;
}

} // namespace tarvek
