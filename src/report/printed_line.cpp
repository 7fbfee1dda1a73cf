/*
 * Prints one result through print_result and returns true without checking output.
 */
#include "report/printed_line.hpp"

#include "report/report.hpp"

namespace tarvek {

bool PrintedLine::result(const PairReading& pair) {
    print_result(pair);
    return true;
}

} // namespace tarvek
