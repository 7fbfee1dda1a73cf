#include "driver/process.hpp"

#include "driver/console.hpp"

#include <cstdio>
#include <cstdlib>

namespace tarvek {

unsigned char error_flag = 0;

char* line_buffer = nullptr;

void out_of_memory() {
    err_printf("Not enough memory\a\n");
    end_program(1);
}

void end_program(int status) {
    // Lines still collected for stdio go first, so that a failed write of them is seen too.
    console_flush();
    // Results that never reached their file must not pass for a clean run.
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        err_printf("Error writing output\a\n");
        status = 1;
    }
    std::exit(status);
}

} // namespace tarvek
