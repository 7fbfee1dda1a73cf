#include "batch/chunk.hpp"

#include "line/mixed_batch.hpp"
#include "line/pair_line.hpp"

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

std::size_t copy_piece(const char* text, std::size_t size, char (&line)[line_buffer_bytes]) {
    const std::size_t take = piece_length(text, size, piece_chars);
    std::memcpy(line, text, take);
    line[take] = '\0';
    return take;
}

namespace {

// The lines of a chunk, collected as the one-thread loop would print them. The worker keeps
// them here, on its own stack, and hands them to the chunk when it is done: counters written
// for every line into the chunks, which lie side by side, would bounce between the cores.
struct CollectedLine {
    char* const out;
    std::size_t out_size = 0;
    unsigned long long pieces = 0; // pieces evaluated before the current one
    std::array<const char*, most_messages> messages{};
    std::size_t message_count = 0;
    bool no_room = false; // the line's message has no number in the table

    void echo(const char* text) { echo_bytes(text, std::strlen(text)); }
    void echo_bytes(const char* text, std::size_t size) {
        std::memcpy(out + out_size, text, size);
        out_size += size;
    }
    void error(const char* message) {
        std::size_t number = 0;
        while (number < message_count && messages[number] != message) {
            ++number;
        }
        if (number == message_count) {
            if (number == most_messages) {
                no_room = true;
                return;
            }
            messages[message_count++] = message;
        }
        char* mark = out + out_size;
        mark[0] = '\0';
        mark[1] = static_cast<char>(number);
        const auto line = static_cast<ChunkLine>(pieces + 1);
        std::memcpy(mark + 2, &line, sizeof line);
        out_size += mark_bytes;
    }
    void result(const PairReading& pair) {
        const char* const end = format_result_line(out + out_size, pair.reading.texts, pair.result);
        out_size = static_cast<std::size_t>(end - out);
    }
    // The result of a lane of a batch (put_batch_result).
    void batch_result(const LineBatch& batch, std::size_t lane, const char* tail,
                      std::size_t tail_size) {
        const char* const end = put_batch_result(out + out_size, batch, lane, tail, tail_size);
        out_size = static_cast<std::size_t>(end - out);
    }
};

// The lines of a chunk taken and not yet handed out: where each starts in the chunk's text,
// and the pieces before the first.
struct PendingPieces {
    MixedBatch mixed;
    std::array<std::size_t, most_batch_lines> starts{};
    unsigned long long first = 0;
};

// The lines of a batch into the chunk's output; stopped is the line whose message found no
// room.
struct PendingOut {
    CollectedLine& out;
    const PendingPieces& pending;
    const char* tail;
    std::size_t tail_size;
    std::size_t stopped = 0;

    bool result(std::size_t, std::size_t lane) {
        out.batch_result(pending.mixed.batch, lane, tail, tail_size);
        return true;
    }
    bool error(std::size_t line, const char* message) {
        out.pieces = pending.first + line;
        out.error(message);
        stopped = line;
        return !out.no_room;
    }
    bool echo(std::size_t, const char* text, std::size_t size) {
        out.echo_bytes(text, size);
        return true;
    }
};

// Evaluates the pending lines into out in order. Where a line's message finds no room, the
// chunk ends before that line: at and taken go back to it, and false is returned.
bool collect_pending(PendingPieces& pending, CollectedLine& out, std::size_t& at,
                     unsigned long long& taken) {
    MixedBatch& mixed = pending.mixed;
    if (mixed.lines == 0) {
        return true;
    }
    evaluate_mixed(mixed);
    char tail[8];
    PendingOut lines{out, pending, tail, result_line_tail(tail)};
    const bool all = hand_out_lines(mixed, lines);
    clear_mixed(mixed);
    if (!all) {
        at = pending.starts[lines.stopped];
        taken = pending.first + lines.stopped;
    }
    return all;
}

} // namespace

void evaluate_chunk(Chunk& chunk, int echo) {
    CollectedLine out{chunk.out};
    const char* const text = chunk.text;
    const std::size_t size = chunk.size;
    const std::size_t room = chunk.out_capacity - most_piece_output;
    PendingPieces pending;
    // Zeroed: the scan of a line reads bytes past its end, which must hold defined values.
    char line[line_buffer_bytes]{};
    std::size_t at = 0;
    unsigned long long taken = 0; // pieces evaluated or pending
    bool room_left = true;
    while (at < size) {
        // Room for this piece's output and the pending ones'.
        if (out.out_size + pending.mixed.lines * most_piece_output > room) {
            if (!collect_pending(pending, out, at, taken) || out.out_size > room) {
                room_left = false;
                break;
            }
        }
        const std::size_t take = piece_length(text + at, size - at, piece_chars);
        if (!room_for_line(pending.mixed, take) && !collect_pending(pending, out, at, taken)) {
            room_left = false;
            break;
        }
        if (pending.mixed.lines == 0) {
            pending.first = taken;
        }
        // A usual line is read where it stands: its first 33 characters are its own. Any other
        // is read as read_line hands it out, with its terminating zero.
        bool batched = take_usual(pending.mixed, text + at, take);
        int tokens = 0;
        if (!batched) {
            std::memcpy(line, text + at, take);
            line[take] = '\0';
            batched = take_other_line(pending.mixed, line, take, echo, tokens);
        }
        if (batched) {
            pending.starts[pending.mixed.lines - 1] = at;
            at += take;
            ++taken;
            continue;
        }
        out.pieces = taken;
        evaluate_scanned_line(line, tokens, echo, next_lane(pending.mixed), out);
        if (out.no_room) {
            break;
        }
        ++taken;
        at += take;
    }
    if (room_left) {
        collect_pending(pending, out, at, taken);
    }
    chunk.out_size = out.out_size;
    chunk.pieces = taken;
    chunk.messages = out.messages;
    chunk.message_count = out.message_count;
    chunk.evaluated = at;
}

const char* last_newline(const char* text, std::size_t size) {
    for (std::size_t at = size; at > 0; --at) {
        if (text[at - 1] == '\n') {
            return text + at - 1;
        }
    }
    return nullptr;
}

std::size_t whole_pieces(const char* text, std::size_t size) {
    const char* newline = last_newline(text, size);
    const std::size_t line_start =
        newline != nullptr ? static_cast<std::size_t>(newline - text) + 1 : 0;
    return line_start + (size - line_start) / piece_chars * piece_chars;
}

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
    return raw;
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
        size = chunk.range + (text[chunk.range - 1] == '\r' && text[chunk.range] == '\n' ? 1 : 0);
        newline = last_newline(chunk.text, size);
    }
    const std::size_t raw_size = size;
    size = drop_carriage_returns(text, size);
    if (chunk.read_failed) {
        // The one-thread reader holds a carriage return that ends what it read until it sees
        // the byte after it, and the failed read loses it with its piece: it cannot end one.
        if (size > 0 && text[size - 1] == '\r') {
            --size;
        }
        // The piece a failed read cut short is lost, as the one-thread loop loses it.
        size = whole_pieces(chunk.text, size);
    }
    if (chunk.goes_on) {
        // Every carriage return dropped stood before a line feed, so before the last one.
        const std::size_t whole = whole_pieces(chunk.text, size);
        chunk.taken = whole + (raw_size - size);
        chunk.line_start = newline != nullptr ? chunk.offset + (newline - chunk.text) + 1 : -1;
        size = whole;
    }
    chunk.size = size;
}

} // namespace tarvek
