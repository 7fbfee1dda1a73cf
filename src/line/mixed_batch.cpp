#include "line/mixed_batch.hpp"

#include "line/line_scan.hpp"
#include "line/pair_line.hpp"

#include <cstring>

namespace tarvek {

namespace {

// Holds a line that is no pair, whose pairs before it wait in the batch.
bool hold_line(MixedBatch& mixed, const char* line, LineKind kind, int echo) {
    HeldLine held;
    if (kind == LineKind::partial) {
        held.message = partial_coordinate_message;
    } else if (echo != 0) {
        // From the second character, as evaluate_line echoes it.
        const std::size_t size = std::strlen(line + 1);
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

bool take_other_line(MixedBatch& mixed, const char* line, std::size_t length, int echo,
                     int& tokens) {
    LineBatch& batch = mixed.batch;
    const std::size_t lane = batch.count;
    CoordTexts& texts = batch.lanes[lane].reading.texts;
    if (batch.off) {
        tokens = scan_pair_line(line, length, texts);
        return false;
    }
    tokens = scan_tokens(line, length, texts);
    const LineKind kind = line_kind(tokens, texts);
    if (kind == LineKind::pair) {
        ++batch.count;
        mixed.order[mixed.lines++] = static_cast<std::uint8_t>(lane);
        return true;
    }
    // With no pair before it, a line has nothing to wait for.
    return lane != 0 && hold_line(mixed, line, kind, echo);
}

} // namespace tarvek
