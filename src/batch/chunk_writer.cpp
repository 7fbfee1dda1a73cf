// The main thread's side of a chunk: its output handed to the console in input order, with
// each message at its place, and then what the worker left, evaluated as the one-thread loop
// evaluates it.
#include "batch/chunk.hpp"

#include "console/console.hpp"
#include "line/line_driver.hpp"
#include "report/printed_line.hpp"
#include "report/process.hpp"

#include <cstring>

namespace tarvek {
namespace {

// Evaluates and prints pieces of text on this thread, as the one-thread loop does, with
// line_number the number of the line before them; false once a write has failed.
bool print_pieces(const char* text, std::size_t size, int echo, unsigned long long& line_number) {
    PrintedLine out;
    LineDriver driver(out, echo, line_number);
    for (std::size_t at = 0; at < size;) {
        if (output_failed()) {
            return false;
        }
        const std::size_t take = piece_length(text + at, size - at, piece_chars);
        if (!driver.take(text + at, take)) {
            return false;
        }
        at += take;
    }
    const bool written = driver.finish();
    line_number = driver.lines();
    return written;
}

// The output of a chunk with messages: the text between the marks, each run of messages the
// worker put together, or each mark's message, at its place. False once a write has failed.
bool write_marked_output(const Chunk& chunk, unsigned long long line_base) {
    const char* at = chunk.out;
    const char* const end = chunk.out + chunk.out_size;
    const char* runs = end;
    for (;;) {
        const void* found = std::memchr(at, '\0', static_cast<std::size_t>(end - at));
        const char* const mark = found != nullptr ? static_cast<const char*>(found) : end;
        out_write(at, static_cast<std::size_t>(mark - at));
        if (output_failed()) {
            return false;
        }
        if (mark == end) {
            return true;
        }
        if (static_cast<unsigned char>(mark[1]) == formatted_run) {
            MessageRun run;
            std::memcpy(&run, runs, sizeof run);
            runs += sizeof run;
            err_write(runs, run.bytes);
            error_flag = 1;
            runs += run.bytes;
            at = mark + std::size_t{run.marks} * mark_bytes;
            continue;
        }
        ChunkLine line;
        std::memcpy(&line, mark + 2, sizeof line);
        print_line_error(line_base + line, chunk.messages[static_cast<unsigned char>(mark[1])]);
        at = mark + mark_bytes;
    }
}

} // namespace

// Nothing of a line after a failed write goes out, as in the one-thread loop.
bool write_chunk(const Chunk& chunk, int echo, unsigned long long& line_base) {
    // Most chunks hold no message, and then no mark: their output goes out whole, unsearched.
    if (chunk.message_count == 0) {
        out_write(chunk.out, chunk.out_size);
        if (output_failed()) {
            return false;
        }
    } else if (!write_marked_output(chunk, line_base)) {
        return false;
    }
    line_base += chunk.pieces;
    return print_pieces(chunk.text + chunk.evaluated, chunk.size - chunk.evaluated, echo,
                        line_base);
}

} // namespace tarvek
