#include "report/process.hpp"

#include "console/console.hpp"

#include <cstdlib>

namespace tarvek {

unsigned char error_flag = 0;

char* line_buffer = nullptr;

void out_of_memory() {
    err_printf("Not enough memory\a\n");
    end_program(1);
}

void end_program(int status) {
    // Results that never reached their file must not pass for a clean run.
    if (!finish_output()) {
        err_printf("Error writing output\a\n");
        finish_output();
        status = 1;
    }
    std::exit(status);
}

} // namespace tarvek
