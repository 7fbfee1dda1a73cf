// One chunk of a threaded run: the raw bytes of a range of the file, read and evaluated by a
// worker into memory of its own, then written by the main thread in input order.
#pragma once

#include "input/text_file.hpp"
#include "line/line_scan.hpp"
#include "line/result_line.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace tarvek {

// The translated bytes of one chunk, the smallest file worth more than one thread, and how
// many bytes of output a chunk holds for each byte of its text. Test builds set smaller
// values to put chunk boundaries, and chunks that a worker leaves unfinished, everywhere.
extern std::size_t chunk_bytes;
extern long long smallest_threaded_file_bytes;
extern std::size_t chunk_output_factor;

// Chunks read, being evaluated or waiting to be written: enough to keep every worker busy
// while the oldest is written, and few enough to keep memory small (about 1 MiB each). There
// are never more workers than chunks to work on.
constexpr std::size_t most_chunks_in_flight = 32;

// A bad line's message, in a chunk's output where it stands: a zero byte, which no output
// holds (an echoed text ends at its first zero byte, a result line has none), the message's
// number in the chunk's table, and the line's number within the chunk.
using ChunkLine = std::uint32_t;
constexpr std::size_t mark_bytes = 2 + sizeof(ChunkLine);

// The distinct messages one chunk can name; a bad line whose message finds no room is left to
// the writer, with the rest of the chunk.
constexpr std::size_t most_messages = 16;

// Once the lines before a chunk are counted, a worker puts its messages together after its
// output, as far as they have room: each run of marks with nothing between them becomes one
// run of messages there, headed by a MessageRun, and its first mark says so in place of the
// message's number. The writer copies a run whole; a mark left as it was, it prints itself.
constexpr unsigned char formatted_run = 0xff;
static_assert(most_messages <= formatted_run, "a message's number reads as a run of messages");
struct MessageRun {
    std::uint32_t marks = 0; // the marks the run stands for, one after the other
    std::uint32_t bytes = 0; // the bytes of its messages, just after the header
};

// The most text one chunk holds, and its look-back: a chunk's bytes are cut from the file after
// its last line feed, found in the look-back before the chunk's end, or after a whole piece of
// a longer line.
std::size_t chunk_text_capacity();
std::size_t chunk_look_back();

// The memory of a chunk's text: the most text, a byte more for a cut that must pass a carriage
// return's line feed, and the slack behind the text that its last piece is scanned in.
std::size_t chunk_text_bytes();

// The most output one piece of a line adds to a chunk.
constexpr std::size_t most_piece_output = std::max({result_line_bytes, piece_chars, mark_bytes});

// Each on cache lines of its own: the worker of one writes it while others work beside it.
struct alignas(64) Chunk {
    // Where the chunk's bytes are in the file, as the main thread cut them.
    long long offset = 0;
    std::size_t range = 0;
    bool to_end = false;     // the range reaches the end of the file
    bool cut_failed = false; // a read failed where the main thread looked for the cut
    // Where the one-thread reader stops for a failed read, where that lies before the chunk:
    // a failed read loses the reader's whole block, which may begin in a chunk before.
    long long lost_from = -1;

    char* text = nullptr;   // the chunk's text, translated: whole pieces, from the start of a piece
    std::size_t size = 0;   // bytes of text
    bool ends_file = false; // a Ctrl-Z, or a file that ended sooner than it was
    bool read_failed = false; // the text is what came before a failed read
    // A range that reached the end of the file, of a file that has grown since: the text ends
    // where a piece ends, after taken bytes of the range, and the file goes on after them;
    // line_start is where the line after the text's last line feed starts, or -1 for none.
    bool goes_on = false;
    std::size_t taken = 0;
    long long line_start = -1;

    char* out = nullptr; // the chunk's standard output, with the marks of its messages
    std::size_t out_capacity = 0;
    std::size_t out_size = 0;
    std::array<const char*, most_messages> messages{};
    std::size_t message_count = 0;
    unsigned long long pieces = 0;      // pieces evaluated
    std::size_t evaluated = 0;          // bytes of text evaluated; the writer takes the rest
    unsigned long long rest_pieces = 0; // pieces of the rest
    unsigned long long line_base = 0;   // the number of the line before the chunk, once known
    // Guarded by the pool's mutex: evaluated, its pieces counted; and ready for the writer,
    // its messages put together.
    bool counted = false;
    bool done = false;
};

// A piece is scanned in a buffer of line_buffer_bytes, by the workers and the writer alike.
static_assert(line_buffer_bytes >= scan_buffer_bytes, "a line's scan reads past its buffer");

// Reads size bytes at offset into buffer as far as they go; the bytes read, and whether the
// file ended before them or a read failed. A failed read stops where the one-thread reader
// stops, failed_at, which may lie before offset.
struct RawRead {
    std::size_t got = 0;
    bool ended = false;
    bool failed = false;
    long long failed_at = -1;
};
RawRead read_raw(const TextFile& file, char* buffer, std::size_t size, long long offset);

// A worker's reading of its chunk: the raw bytes of its range, translated as the one-thread
// loop's reader translates them; for a range that reaches the end of the file, as far as the
// file goes now.
void load_chunk(const TextFile& file, Chunk& chunk);

// Ends an evaluated chunk where the one-thread reader stops for a failed read, at, which lies
// before the next chunk: its text read again up to there, as after a failed read, for the
// writer to evaluate.
void end_chunk_at_failure(const TextFile& file, Chunk& chunk, long long at);

// Splits the chunk into pieces exactly as read_line hands them out and evaluates each, while
// the output has room for what a piece can give.
void evaluate_chunk(Chunk& chunk, int echo);

// Puts the messages of the chunk's marks together after its output, numbered from line_base,
// as far as they have room.
void format_chunk_messages(Chunk& chunk);

// Hands a chunk's output to the console with each message at its place, checking for a failed
// write where the one-thread loop checks, then prints what the worker left; line_base is the
// number of the line before the chunk. False once a write has failed.
bool write_chunk(const Chunk& chunk, int echo, unsigned long long& line_base);

} // namespace tarvek
