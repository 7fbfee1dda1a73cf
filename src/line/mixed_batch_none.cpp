// The builds without batches: every line goes one by one.
#include "line/mixed_batch.hpp"

namespace tarvek {

bool take_scanned_line(MixedBatch&, const char*, std::size_t, LineKind, int) {
    return false;
}

} // namespace tarvek
