// The result line formatted in place, in the room standard output's block keeps for it.
#include "console/console.hpp"
#include "line/result_line.hpp"
#include "report/report.hpp"

namespace tarvek {

void print_result(const PairReading& pair) {
    out_commit(format_result_line(out_reserve(), pair.reading.texts, pair.result));
}

} // namespace tarvek
