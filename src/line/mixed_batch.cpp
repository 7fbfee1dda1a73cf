#include "line/mixed_batch.hpp"

#include "line/line_scan.hpp"
#include "line/pair_line.hpp"

#include <cstring>

namespace tarvek {

namespace {

// Holds a line that is no pair, whose pairs before it wait in the batch.
bool hold_line(MixedBatch& mixed, const char* line, std::size_t length, LineKind kind, int echo) {
    HeldLine held;
    if (kind == LineKind::partial) {
        held.message = partial_coordinate_message;
    } else if (echo != 0) {
        // From the second character, as evaluate_line echoes it.
        const std::size_t size = echoed_size(line, length);
        std::memcpy(mixed.text.data() + mixed.text_size, line + 1, size);
        held.text_at = static_cast<std::uint16_t>(mixed.text_size);
        held.text_size = static_cast<std::uint16_t>(size);
        mixed.text_size += size;
    }
    mixed.held[mixed.held_count] = held;
    mixed.order[mixed.lines++] = static_cast<std::uint8_t>(held_entry + mixed.held_count++);
    return true;
}

} // namespace

bool take_scanned_line(MixedBatch& mixed, const char* line, std::size_t length, LineKind kind,
                       int echo) {
    LineBatch& batch = mixed.batch;
    if (batch.off) {
        return false;
    }
    if (kind != LineKind::pair) {
        return hold_line(mixed, line, length, kind, echo);
    }
    take_lane_pair(mixed);
    return true;
}

} // namespace tarvek
