#include "batch/chunk.hpp"

#include "line/line_driver.hpp"

#include <cstring>

namespace tarvek {

// About 7,000 lines: a few milliseconds of work, few enough locks and wake-ups per line.
std::size_t chunk_bytes = std::size_t{1} << 18;

// Below this a file takes under a few tens of milliseconds on one thread.
long long smallest_threaded_file_bytes = 1 << 20;

// A result line is 77 bytes for at least 34 of text, a message's mark 6 bytes for at least 2:
// a chunk of any text fits, and only a test build sees a chunk that does not.
std::size_t chunk_output_factor = 3;

std::size_t chunk_text_capacity() {
    return std::max(chunk_bytes, piece_chars);
}
std::size_t chunk_look_back() {
    return std::max(chunk_text_capacity() / 4, piece_chars);
}
std::size_t chunk_text_bytes() {
    return chunk_text_capacity() + 1 + piece_slack_bytes;
}

namespace {

// A chunk's output as the sink of a LineDriver: the result lines and echoed comments, and each
// bad line's message as a mark. The worker keeps it on its own stack and hands it to the
// chunk when it is done: counters written for every line into the chunks, which lie side by
// side, would bounce between the cores.
struct ChunkOut {
    char* const out;
    const std::size_t capacity;
    std::size_t size = 0;
    std::array<const char*, most_messages> messages{};
    std::size_t message_count = 0;

    bool echo(const char* text, std::size_t length) {
        std::memcpy(out + size, text, length);
        size += length;
        return true;
    }
    // False where the message finds no number in the table.
    bool error(unsigned long long number, const char* message) {
        std::size_t index = 0;
        while (index < message_count && messages[index] != message) {
            ++index;
        }
        if (index == message_count) {
            if (index == most_messages) {
                return false;
            }
            messages[message_count++] = message;
        }
        char* mark = out + size;
        mark[0] = '\0';
        mark[1] = static_cast<char>(index);
        const auto line = static_cast<ChunkLine>(number);
        std::memcpy(mark + 2, &line, sizeof line);
        size += mark_bytes;
        return true;
    }
    bool result(const PairReading& pair) {
        size = static_cast<std::size_t>(
            format_result_line(out + size, pair.reading.texts, pair.result) - out);
        return true;
    }
    bool lane(const LineBatch& batch, std::size_t lane, const char* tail, std::size_t tail_size) {
        size = static_cast<std::size_t>(put_batch_result(out + size, batch, lane, tail, tail_size) -
                                        out);
        return true;
    }
    std::size_t lanes(const LineBatch& batch, std::size_t count, const char* tail,
                      std::size_t tail_size) {
        size = static_cast<std::size_t>(
            put_batch_results(out + size, batch, 0, count, tail, tail_size) - out);
        return count;
    }
    static bool before_held() { return true; }
    static void end_batch() {}
    bool room_for(std::size_t lines) const { return size + lines * most_piece_output <= capacity; }
    bool takes_more() const { return room_for(1); }
};

} // namespace

// The pieces are scanned where they lie in the text, the last in the slack behind it.
static_assert(scan_buffer_bytes <= piece_slack_bytes);
// A usual line is one piece, and so is a line of scanned_piece_bytes through its newline.
static_assert(usual_line_bytes == usual_piece_chars && usual_line_bytes <= piece_chars);
static_assert(scanned_piece_bytes <= piece_chars);

void evaluate_chunk(Chunk& chunk, int echo) {
    ChunkOut out{chunk.out, chunk.out_capacity};
    const char* const text = chunk.text;
    const std::size_t size = chunk.size;
    LineDriver driver(out, echo);
    std::size_t at = 0;
    bool all = true;
    while (at < size && all) {
        // A run of usual lines goes straight from the text into the batch's lanes: a usual
        // line tells that more may follow.
        if (driver.after_usual()) {
            at += driver.take_usual_run(text + at, size - at, at);
            if (at == size) {
                break;
            }
        } else if (driver.after_scanned()) {
            // So does a pair of another layout.
            at += driver.take_scanned_run(text + at, size - at, at);
            if (at == size) {
                break;
            }
        }
        const std::size_t take = piece_length(text + at, size - at, piece_chars);
        all = driver.take(text + at, take, at);
        at += take;
    }
    all = all && driver.hand_out();
    chunk.out_size = out.size;
    chunk.pieces = driver.lines();
    chunk.messages = out.messages;
    chunk.message_count = out.message_count;
    chunk.evaluated = all ? size : driver.stopped_place();
    // The pieces the writer will number, for the numbers of the chunks after this one.
    unsigned long long rest = 0;
    for (at = chunk.evaluated; at < size; ++rest) {
        at += piece_length(text + at, size - at, piece_chars);
    }
    chunk.rest_pieces = rest;
}

namespace {

// A read that failed stops where the one-thread reader's own reads stop, in its blocks: one that
// fails whole hands out nothing of its block, wherever the read that met it began. Where they
// all go through, the fault has passed, and the read stops where it failed.
void settle_failure(const TextFile& file, char* buffer, std::size_t size, long long offset,
                    RawRead& raw) {
    raw.failed_at = offset + static_cast<long long>(raw.got);
    const long long stop = file.reader_failure(offset, offset + static_cast<long long>(size));
    if (stop < 0) {
        return;
    }
    raw.failed_at = stop;
    const std::size_t keep =
        stop <= offset ? 0 : std::min(size, static_cast<std::size_t>(stop - offset));
    // The bytes before the reader's failure that the failed read did not hand out.
    while (raw.got < keep) {
        const long got = file.read_at(reinterpret_cast<unsigned char*>(buffer) + raw.got,
                                      keep - raw.got, offset + static_cast<long long>(raw.got));
        if (got <= 0) {
            raw.failed_at = offset + static_cast<long long>(raw.got);
            return;
        }
        raw.got += static_cast<std::size_t>(got);
    }
    raw.got = keep;
}

} // namespace

RawRead read_raw(const TextFile& file, char* buffer, std::size_t size, long long offset) {
    RawRead raw;
    while (raw.got < size) {
        const long got = file.read_at(reinterpret_cast<unsigned char*>(buffer) + raw.got,
                                      size - raw.got, offset + static_cast<long long>(raw.got));
        if (got <= 0) {
            raw.ended = got == 0;
            raw.failed = got < 0;
            break;
        }
        raw.got += static_cast<std::size_t>(got);
    }
    if (raw.failed) [[unlikely]] {
        settle_failure(file, buffer, size, offset, raw);
    }
    return raw;
}

void end_chunk_at_failure(const TextFile& file, Chunk& chunk, long long at) {
    chunk.range = at > chunk.offset ? static_cast<std::size_t>(at - chunk.offset) : 0;
    chunk.to_end = false;
    chunk.cut_failed = true;
    load_chunk(file, chunk);
    chunk.out_size = 0;
    chunk.pieces = 0;
    chunk.message_count = 0;
    chunk.evaluated = 0;
    chunk.rest_pieces = 0;
}

// The range starts where a piece starts and, unless it reaches
// the end of the file, ends where one ends, with no carriage return left before a line feed.
void load_chunk(const TextFile& file, Chunk& chunk) {
    // The end of the file, as the main thread saw it, is read one byte past: a file that has
    // grown since is read on, as the one-thread loop reads on.
    const std::size_t want = chunk.range + (chunk.to_end ? 1 : 0);
    const RawRead raw = read_raw(file, chunk.text, want, chunk.offset);
    auto* const text = reinterpret_cast<unsigned char*>(chunk.text);
    std::size_t size = raw.got;
    chunk.ends_file = raw.ended && !chunk.to_end;
    chunk.read_failed = raw.failed || chunk.cut_failed;
    if (raw.failed && raw.failed_at < chunk.offset) {
        chunk.lost_from = raw.failed_at;
    }
    chunk.goes_on = chunk.to_end && raw.got == want;
    // A Ctrl-Z ends the file: nothing from it on counts, a read that failed behind it neither.
    if (const void* z = std::memchr(text, ctrl_z, size)) {
        size = static_cast<std::size_t>(static_cast<const unsigned char*>(z) - text);
        chunk.ends_file = true;
        chunk.read_failed = false;
        chunk.goes_on = false;
    }
    const char* newline = nullptr;
    if (chunk.goes_on) {
        // The range ends as any other: a carriage return at its end takes the line feed after
        // it along, and a piece still open waits for the next range.
        size = range_past_return(text, chunk.range);
        newline = last_newline(chunk.text, size);
    }
    const std::size_t raw_size = size;
    size = drop_carriage_returns(text, size);
    if (chunk.read_failed) {
        // The piece a failed read cut short is lost, as the one-thread loop loses it.
        size = pieces_before_failure(chunk.text, size);
    }
    if (chunk.goes_on) {
        // Every carriage return dropped stood before a line feed, so before the last one.
        const std::size_t whole = whole_pieces(chunk.text, size);
        chunk.taken = whole + (raw_size - size);
        chunk.line_start = newline != nullptr ? chunk.offset + (newline - chunk.text) + 1 : -1;
        size = whole;
    }
    chunk.size = size;
    // The slack behind the text: what an earlier chunk left there is no part of this one.
    std::memset(chunk.text + size, 0, piece_slack_bytes);
}

} // namespace tarvek
