// A batch of lines of every kind, in input order: the pairs wait in the lanes of a LineBatch
// to be solved together, and every other line (a comment, a blank line, a partial one) is
// evaluated as it comes, its output held until the lines before it are handed out. A batch is
// then cut only where it is full, and both streams keep the order of the lines.
#pragma once

#include "line/batch_lines.hpp"
#include "line/line_scan.hpp"
#include "line/pair_line.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace tarvek {

// The most lines of one batch, its pairs and the lines between them.
constexpr std::size_t most_batch_lines = 2 * batch_pairs;

// The bytes a batch keeps for the echoes of its comments and blank lines.
constexpr std::size_t held_text_bytes = 4096;

// A line that is no pair: its message, or (nullptr) its echo, text_size bytes at text_at.
struct HeldLine {
    const char* message = nullptr;
    std::uint16_t text_at = 0;
    std::uint16_t text_size = 0;
};

// Owned by whoever reads the lines, as a LineBatch is.
struct MixedBatch {
    LineBatch batch;
    std::size_t lines = 0;
    // Each line's lane, or held_entry plus its place in held.
    std::array<std::uint8_t, most_batch_lines> order{};
    std::size_t held_count = 0;
    std::array<HeldLine, most_batch_lines> held{};
    std::size_t text_size = 0;
    std::array<char, held_text_bytes> text;
};

constexpr std::size_t held_entry = batch_pairs;
static_assert(held_entry + most_batch_lines <= 256);

// Whether the batch has room for one more line of length characters: a lane, a place in the
// order and its echo.
inline bool room_for_line(const MixedBatch& mixed, std::size_t length) {
    return mixed.lines < most_batch_lines && !batch_full(mixed.batch) &&
           mixed.text_size + length <= held_text_bytes;
}

// Whether the line, of at least 33 characters, has a blank after each of its first three
// tokens where the usual layout has it: one test of three bytes, before the whole check.
inline bool usual_blanks(const char* line) {
    static_assert(latitude_chars == 7 && longitude_chars == 8);
    return ((line[7] ^ ' ') | (line[16] ^ ' ') | (line[24] ^ ' ')) == 0;
}

// Takes a line of the usual layout into the batch, which must have room for it
// (room_for_line), read where it stands: its first 33 characters, if it has them. False, the
// batch unchanged, for any other line, where batches are off and in the builds without them.
inline bool take_usual(MixedBatch& mixed, const char* line, std::size_t length) {
    LineBatch& batch = mixed.batch;
    const std::size_t lane = batch.count;
    // Most other lines are shorter, or have no blank where the usual layout has each: they cost
    // no call here.
    if (length < full_width_line_chars || !usual_blanks(line) ||
        !take_usual_line(batch, line, length)) {
        return false;
    }
    mixed.order[mixed.lines++] = static_cast<std::uint8_t>(lane);
    return true;
}

// Takes the usual lines that follow each other at the start of the size bytes at text, each of
// usual_line_bytes, as take_usual takes each, up to most of them and as many as the batch
// has room for: returns how many.
inline std::size_t take_usual_run(MixedBatch& mixed, const char* text, std::size_t size,
                                  std::size_t most) {
    if (mixed.text_size + usual_line_bytes > held_text_bytes) {
        return 0;
    }
    most = std::min({most, size / usual_line_bytes, most_batch_lines - mixed.lines});
    const std::size_t lane = mixed.batch.count;
    const std::size_t taken = take_usual_lines(mixed.batch, text, most);
    for (std::size_t line = 0; line < taken; ++line) {
        mixed.order[mixed.lines + line] = static_cast<std::uint8_t>(lane + line);
    }
    mixed.lines += taken;
    return taken;
}

// The lane a line not taken was scanned into.
inline PairReading& next_lane(MixedBatch& mixed) {
    return mixed.batch.lanes[mixed.batch.count];
}

// Takes a pair scanned into the next lane into the batch, which has room for it.
inline void take_lane_pair(MixedBatch& mixed) {
    mixed.order[mixed.lines++] = static_cast<std::uint8_t>(mixed.batch.count);
    take_scanned_pair(mixed.batch);
}

// Takes the line take_other_line scanned into the next lane, of kind, into the batch: a pair
// into that lane, any other line held behind the pairs before it. False where batches are off
// and in the builds without them.
bool take_scanned_line(MixedBatch& mixed, const char* line, std::size_t length, LineKind kind,
                       int echo);

// Scans a line take_usual declined, laid out as scan_pair_line takes it (length characters, or
// fewer before a zero byte, and scan_buffer_bytes to read), into the batch's next lane; the batch
// must have room for it. Takes a pair into that lane, with its texts as the scan stores them, and
// any other line, evaluated as evaluate_line evaluates it, when pairs wait before it. Returns false
// for a line it does not take, with the number of tokens in tokens: the caller then evaluates it at
// once, with the scan in next_lane (evaluate_scanned_line). Every line goes so where batches
// are off and in the builds without them.
inline bool take_other_line(MixedBatch& mixed, const char* line, std::size_t length, int echo,
                            int& tokens) {
    LineBatch& batch = mixed.batch;
    CoordTexts& texts = next_lane(mixed).reading.texts;
    // Where batches are off, each line is scanned as it ever was. A line that starts with a
    // colon is a comment whatever else it holds, as its first token starts there: a file of
    // comments takes no scan.
    if (!batch.off && length != 0 && line[0] == ':') {
        texts.latitude1[0] = ':';
        tokens = 1;
    } else {
        tokens = batch.off ? scan_pair_line(line, length, texts) : scan_tokens(line, length, texts);
    }
    const LineKind kind = line_kind(tokens, texts);
    // With no pair before it, a line has nothing to wait for.
    if (kind != LineKind::pair && batch.count == 0) {
        return false;
    }
    return take_scanned_line(mixed, line, length, kind, echo);
}

// Evaluates the pairs of the batch; the lines then go to hand_out_lines.
inline void evaluate_mixed(MixedBatch& mixed) {
    if (mixed.batch.count != 0) {
        evaluate_batch(mixed.batch);
    }
}

// Hands each line of an evaluated batch to out in order, by its place in the batch:
// out.result(line, lane) for a pair's result in its lane, out.error(line, message) and
// out.echo(line, text, size). Each returns false to stop. Returns the number of lines handed
// out before the one that stopped, or all of them.
template <typename Out> std::size_t hand_out_lines(const MixedBatch& mixed, Out& out) {
    for (std::size_t line = 0; line < mixed.lines; ++line) {
        const std::size_t entry = mixed.order[line];
        bool go_on;
        if (entry < held_entry) {
            const char* const message = mixed.batch.messages[entry];
            go_on = message == nullptr ? out.result(line, entry) : out.error(line, message);
        } else {
            const HeldLine& held = mixed.held[entry - held_entry];
            go_on = held.message != nullptr
                        ? out.error(line, held.message)
                        : out.echo(line, mixed.text.data() + held.text_at, held.text_size);
        }
        if (!go_on) {
            return line;
        }
    }
    return mixed.lines;
}

// Empties the batch.
inline void clear_mixed(MixedBatch& mixed) {
    mixed.batch.count = 0;
    mixed.lines = 0;
    mixed.held_count = 0;
    mixed.text_size = 0;
}

} // namespace tarvek
