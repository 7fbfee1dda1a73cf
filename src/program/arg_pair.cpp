#include "program/arg_pair.hpp"

#include "console/console.hpp"
#include "coords/coords.hpp"
#include "geo/geo.hpp"
#include "program/process.hpp"
#include "program/report.hpp"

namespace tarvek {
void run_arg_pair(char** args) {
    print_header();
    store_coord_texts(args[1], args[2], args[3], args[4]);
    if (evaluate_pair() == 0) {
        err_printf("Error:  %s\a\n", error_message);
        end_program(1);
    }
    print_result();
}

} // namespace tarvek
