// The result line formatted in place, in the room standard output's block keeps for it.
#include "console/console.hpp"
#include "program/report.hpp"

namespace tarvek {

void print_result() {
    out_commit(format_result_line(out_reserve(result_line_bytes)));
}

} // namespace tarvek
