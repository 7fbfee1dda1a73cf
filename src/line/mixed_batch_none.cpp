// The builds without batches: every line goes one by one.
#include "line/mixed_batch.hpp"

#include "line/line_scan.hpp"

namespace tarvek {

bool take_other_line(MixedBatch& mixed, const char* line, std::size_t length, int, int& tokens) {
    tokens = scan_pair_line(line, length, next_lane(mixed).reading.texts);
    return false;
}

} // namespace tarvek
