#include "batch/range_cutter.hpp"

#include <algorithm>

namespace tarvek {
namespace {

// What the main thread tries first: a few KiB before a chunk's end hold a line feed in any
// file of pairs.
constexpr std::size_t first_look_bytes = 4096;

} // namespace

bool RangeCutter::next(Chunk& chunk) {
    if (done_) {
        return false;
    }
    const std::size_t capacity = chunk_text_capacity();
    const long long end_most = position_ + static_cast<long long>(capacity);
    chunk.offset = position_;
    chunk.to_end = false;
    chunk.cut_failed = false;
    chunk.lost_from = -1;
    if (!started_) {
        started_ = true;
        // The one-thread reader reads first at the start, and a read that finds nothing there
        // ends the file, whatever it holds later. A look for a cut lies further on, and a
        // worker that reads the start after it may find more: the first read is made here.
        const RawRead raw = read_raw(file_, stage_, 1, 0);
        if (raw.failed) {
            chunk.range = static_cast<std::size_t>(cut_at_failure(chunk, raw.failed_at));
            return true;
        }
        if (raw.got == 0) {
            done_ = true;
            return false;
        }
    }
    long long cut = 0;
    for (std::size_t look = std::min(first_look_bytes, chunk_look_back());;) {
        // One byte past the end too: the byte after a cut tells whether it is a boundary.
        const long long from = std::max(position_, end_most - static_cast<long long>(look));
        const std::size_t want = static_cast<std::size_t>(end_most - from) + 1;
        const RawRead raw = read_raw(file_, stage_, want, from);
        if (raw.failed) {
            cut = cut_at_failure(chunk, raw.failed_at);
            break;
        }
        if (raw.got < want) {
            cut = cut_at_end(chunk, end_most);
            break;
        }
        if (const char* newline = last_newline(stage_, want - 1)) {
            cut = from + (newline - stage_) + 1;
            line_start_ = cut;
            break;
        }
        if (from == position_ || look == chunk_look_back()) {
            cut = cut_in_long_line(chunk, from, end_most);
            break;
        }
        look = chunk_look_back();
    }
    chunk.range = static_cast<std::size_t>(cut - position_);
    position_ = cut;
    // A failure right at the start still ends the run with a read error.
    return chunk.range > 0 || chunk.cut_failed;
}

void RangeCutter::go_on_after(const Chunk& chunk) {
    position_ = chunk.offset + static_cast<long long>(chunk.taken);
    if (chunk.line_start >= 0) {
        line_start_ = chunk.line_start;
    }
    done_ = false;
}

// As the one-thread loop meets the failure there: the worker hands out the whole pieces before
// it and the run ends with the read error, whatever a read of the same bytes would give now.
long long RangeCutter::cut_at_failure(Chunk& chunk, long long offset) {
    chunk.cut_failed = true;
    done_ = true;
    // Where the reader stops before the range, the chunks before it end there.
    if (offset < position_) {
        chunk.lost_from = offset;
        return position_;
    }
    return offset;
}

long long RangeCutter::cut_at_end(Chunk& chunk, long long end_most) {
    chunk.to_end = true;
    done_ = true;
    return end_most;
}

long long RangeCutter::cut_in_long_line(Chunk& chunk, long long from, long long end_most) {
    // The look-back's last byte read, the one at end_most, is still in the stage.
    const bool newline_after = stage_[end_most - from] == '\n';
    const bool cr_before = stage_[end_most - from - 1] == '\r';
    for (long long back = from; back > position_;) {
        const long long start =
            std::max(position_, back - static_cast<long long>(chunk_look_back()));
        const RawRead raw = read_raw(file_, stage_, static_cast<std::size_t>(back - start), start);
        if (raw.failed) {
            // Without the line's start there is no telling where its pieces end.
            return cut_at_failure(chunk, raw.failed_at);
        }
        if (raw.got < static_cast<std::size_t>(back - start)) {
            // The file has lost bytes it had: a short read is its end, as everywhere else, and
            // the range reaches it.
            return cut_at_end(chunk, end_most);
        }
        if (const char* newline = last_newline(stage_, raw.got)) {
            line_start_ = start + (newline - stage_) + 1;
            break;
        }
        back = start;
    }
    const long long cut = long_line_cut(line_start_, position_, end_most, cr_before, newline_after);
    if (cut == end_most + 1) {
        line_start_ = cut;
    }
    return cut;
}

} // namespace tarvek
