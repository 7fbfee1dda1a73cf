// The builds without batches: every line goes through evaluate_line.
#include "line/mixed_batch.hpp"

namespace tarvek {

bool take_other_line(MixedBatch&, const char*, std::size_t, int) {
    return false;
}

bool take_usual(MixedBatch&, const char*, std::size_t) {
    return false;
}

} // namespace tarvek
