#include "line/mixed_batch.hpp"

#include "line/line_scan.hpp"
#include "line/pair_line.hpp"

#include <cstring>

namespace tarvek {

bool take_usual(MixedBatch& mixed, const char* line, std::size_t length) {
    LineBatch& batch = mixed.batch;
    const std::size_t lane = batch.count;
    if (!take_usual_line(batch, line, length)) {
        return false;
    }
    mixed.order[mixed.lines++] = static_cast<std::uint8_t>(lane);
    return true;
}

bool take_other_line(MixedBatch& mixed, const char* line, std::size_t length, int echo) {
    LineBatch& batch = mixed.batch;
    if (batch.off) {
        return false;
    }
    const std::size_t lane = batch.count;
    CoordTexts& texts = batch.lanes[lane].reading.texts;
    bool full_widths;
    const int tokens = scan_tokens(line, length, texts, full_widths);
    HeldLine held;
    switch (line_kind(tokens, texts)) {
    case LineKind::pair:
        batch.full_width[lane] = full_widths;
        ++batch.count;
        mixed.order[mixed.lines++] = static_cast<std::uint8_t>(lane);
        return true;
    case LineKind::partial:
        held.message = partial_coordinate_message;
        break;
    case LineKind::echoed:
        if (echo != 0) {
            // From the second character, as evaluate_line echoes it.
            const std::size_t size = std::strlen(line + 1);
            std::memcpy(mixed.text.data() + mixed.text_size, line + 1, size);
            held.text_at = static_cast<std::uint16_t>(mixed.text_size);
            held.text_size = static_cast<std::uint16_t>(size);
            mixed.text_size += size;
        }
        break;
    }
    mixed.held[mixed.held_count] = held;
    mixed.order[mixed.lines++] = static_cast<std::uint8_t>(held_entry + mixed.held_count++);
    return true;
}

} // namespace tarvek
