/*
 * Stores the four arguments as coordinate texts, evaluates them and prints the result; the header
 * comes first, so even a rejected pair shows it.
 */
#include "program/arg_pair.hpp"

#include "console/console.hpp"
#include "line/evaluate_pair.hpp"
#include "report/process.hpp"
#include "report/report.hpp"

namespace tarvek {
void run_arg_pair(char** args) {
    print_header();
    PairReading pair;
    store_coord_texts(pair.reading.texts, args[1], args[2], args[3], args[4]);
    if (evaluate_pair(pair) == 0) {
        err_printf("Error:  %s\a\n", pair.reading.error_message);
        end_program(1);
    }
    print_result(pair);
}

} // namespace tarvek
