#include "console/console.hpp"

#include "console/cp437.hpp"
#include "console/windows_console.hpp"
#include "system/std_streams.hpp"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tarvek {

// Set by the first failed write to standard output; read inline through output_failed.
bool console_detail::out_failed = false;

namespace {

using console_detail::out_failed;

// The UTF-8 form of a code page 437 character is at most this long.
constexpr std::size_t utf8_bytes_a_char = 3;

// Standard output is written in blocks of this size, whatever the lines in them: where a block
// ends depends only on the bytes before it, so every way of producing the same bytes writes
// them, and meets a failed write, at the same points.
constexpr std::size_t out_block_bytes = std::size_t{1} << 16;

// Messages collected for standard error are written when this much has collected, if not
// before.
constexpr std::size_t err_block_bytes = std::size_t{1} << 16;

// One stream's collected bytes.
struct Collected {
    bool collects = false; // false: every output is written at once
    bool terminal = false; // a terminal, which shows each line as it comes
    bool utf8 = false;     // the program's own texts go out as UTF-8
    bool detached = false; // the stream takes nothing more
    bool console = false;  // a Windows console: the program's own texts go out as characters
    bool file = false;     // a regular file
    std::size_t pending = 0;
};

// What standard output and standard error collect, and how they show the program's own texts.
Collected out;
Collected err;

// Whether standard output and standard error are one file or pipe: unless they go out
// together, standard output's pending bytes go out before every message.
bool shared_target = false;

// Whether both streams share a file or pipe that standard output's descriptor may write both
// streams' bytes to (neither a terminal nor a console): then the messages join standard
// output's block where they stand, and both go out together in blocks, in their order. A write
// of either stream's bytes would have gone to the same place, and fails as that one would.
bool combined = false;

// Standard output's bytes not yet written; one reserve's room past the block, so that a line
// formatted in place never has to wait for a write.
char out_block[out_block_bytes + out_reserve_max];
// Standard error's bytes not yet written.
char err_block[err_block_bytes];

void write_err() {
    if (err.pending != 0 && !err.detached) {
        // A message that cannot be written has nowhere else to go.
        static_cast<void>(write_stream(stderr_stream, err_block, err.pending));
    }
    err.pending = 0;
}

// Writes size bytes of results to standard output, unless it takes nothing more.
void send_out(const char* data, std::size_t size) {
    // Messages collected so far go first: they belong to lines before these results, and a
    // broken pipe that ends the program in this write must not take them with it.
    write_err();
    if (!out.detached && !out_failed && !write_stream(stdout_stream, data, size)) {
        out_failed = true;
        // Nothing more of standard output goes out; a message from now on is written at once
        // on its own stream, as to a target that the streams share and that takes no blocks.
        combined = false;
    }
}

// Writes the first size bytes of the block and moves the rest to its start.
void write_out(std::size_t size) {
    send_out(out_block, size);
    out.pending -= size;
    std::memmove(out_block, out_block + size, out.pending);
}

// After bytes were added to the block: a full block is written, and everything at once where
// standard output does not collect.
void out_added() {
    if (!out.collects) {
        write_out(out.pending);
    } else if (out.pending >= out_block_bytes) {
        write_out(out_block_bytes);
    }
}

// The program's own text on a Windows console, after everything the stream holds: as the
// characters it stands for, whatever the console's code page.
void own_text_to_console(int stream, const char* text, std::size_t size) {
    bool writable = false;
    if (stream == stdout_stream) {
        write_out(out.pending);
        writable = !out.detached && !out_failed;
    } else {
        write_err();
        writable = !err.detached;
    }
    if (!writable) {
        return;
    }
    const std::size_t done = write_own_text_to_console(stream, text, size);
    if (!write_stream(stream, text + done, size - done) && stream == stdout_stream) {
        out_failed = true;
    }
}

char* copy_own_text(char* dest, const char* text, bool utf8) {
    for (; *text != '\0'; ++text) {
        const auto byte = static_cast<unsigned char>(*text);
        if (byte < 0x80 || !utf8) {
            *dest++ = *text;
            continue;
        }
        for (const char* shown = cp437_upper_utf8[byte - 0x80]; *shown != '\0'; ++shown) {
            *dest++ = *shown;
        }
    }
    return dest;
}

// Standard output's pending bytes go first where both streams share a target and are written
// apart.
void before_error_output() {
    if (shared_target && !combined) {
        write_out(out.pending);
    }
}

// Formats a message after what the error block holds, as far as it has room; returns the
// length of the whole message. A va_list is used up by one formatting: each takes a copy.
TARVEK_PRINTF(1, 0) int format_err(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    const int length =
        std::vsnprintf(err_block + err.pending, err_block_bytes - err.pending, format, copy);
    va_end(copy);
    return length;
}

// After a message was added to the error block: it joins standard output's block where the
// two go out together, and is written at once where standard error does not collect.
void err_added() {
    if (combined) {
        const std::size_t size = err.pending;
        err.pending = 0;
        out_write(err_block, size);
    } else if (!err.collects) {
        write_err();
    }
}

} // namespace

void console_init() {
    plug_closed_streams();
    fail_writes_past_size_limit();
    widen_stdout_pipe();
    // A terminal here shows UTF-8, where raw code page 437 bytes would arrive as garbage; it
    // also shows each line as it comes, so results and errors appear in input order.
    out.terminal = stream_is_terminal(stdout_stream);
    err.terminal = stream_is_terminal(stderr_stream);
    out.utf8 = out.terminal;
    err.utf8 = err.terminal;
    shared_target = streams_share_target();
    out.file = stream_is_file(stdout_stream);
    // A Windows console, like a terminal, shows each line as it comes.
    out.console = stream_is_windows_console(stdout_stream);
    err.console = stream_is_windows_console(stderr_stream);
    out.collects = !out.terminal && !out.console;
    err.collects = !err.terminal && !err.console && !shared_target;
    combined = shared_target && out.collects && !err.terminal && !err.console &&
               stdout_can_write_for_stderr();
}

bool stdout_is_terminal() {
    return out.terminal || out.console;
}

bool stdout_is_file() {
    return out.file;
}

void flush_output() {
    write_err();
    write_out(out.pending);
}

bool finish_output() {
    flush_output();
    return !out_failed;
}

void detach_stdout() {
    out.pending = 0;
    out.detached = true;
    combined = false;
}

void detach_stderr() {
    err.pending = 0;
    err.detached = true;
    combined = false;
}

char* out_reserve() {
    return out_block + out.pending;
}

void out_commit(const char* end) {
    // What is formatted in place is a result line: the program's own text.
    if (out.console) {
        const char* const start = out_block + out.pending;
        own_text_to_console(stdout_stream, start, static_cast<std::size_t>(end - start));
        return;
    }
    out.pending = static_cast<std::size_t>(end - out_block);
    out_added();
}

void out_write(const char* data, std::size_t size) {
    while (size > 0) {
        // With the block empty, whole blocks go out straight from data: the same bytes, cut
        // where the block would have cut them, with no line of their own to check in between.
        if (out.pending == 0 && out.collects && size >= out_block_bytes) {
            const std::size_t whole = size / out_block_bytes * out_block_bytes;
            send_out(data, whole);
            data += whole;
            size -= whole;
            continue;
        }
        const std::size_t room = out_block_bytes - out.pending;
        const std::size_t take = size < room ? size : room;
        std::memcpy(out_block + out.pending, data, take);
        out.pending += take;
        data += take;
        size -= take;
        out_added();
    }
}

void out_text(const char* text) {
    out_write(text, std::strlen(text));
}

void out_printf(const char* format, ...) {
    char* room = out_reserve();
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(room, out_reserve_max, format, args);
    va_end(args);
    if (length > 0) {
        const auto size = static_cast<std::size_t>(length);
        out_commit(room + (size < out_reserve_max ? size : out_reserve_max - 1));
    }
}

void err_printf(const char* format, ...) {
    before_error_output();
    va_list args;
    va_start(args, format);
    int length = format_err(format, args);
    if (length >= 0 && static_cast<std::size_t>(length) >= err_block_bytes - err.pending) {
        write_err();
        length = format_err(format, args);
        if (length >= 0 && static_cast<std::size_t>(length) >= err_block_bytes) {
            // Longer than a block (a file name of that size): stdio writes it in pieces, after
            // what standard output holds where the two go out together.
            if (combined) {
                write_out(out.pending);
            }
            if (!err.detached) {
                va_list again;
                va_copy(again, args);
                std::vfprintf(stderr, format, again);
                va_end(again);
            }
            length = 0;
        }
    }
    va_end(args);
    if (length > 0) {
        err.pending += static_cast<std::size_t>(length);
    }
    err_added();
}

void err_write(const char* data, std::size_t size) {
    if (combined) {
        out_write(data, size);
        return;
    }
    before_error_output();
    if (err_block_bytes - err.pending < size) {
        write_err();
    }
    if (size > err_block_bytes) {
        if (!err.detached) {
            static_cast<void>(write_stream(stderr_stream, data, size));
        }
    } else {
        std::memcpy(err_block + err.pending, data, size);
        err.pending += size;
    }
    err_added();
}

char* err_reserve(std::size_t most) {
    if (combined) {
        return most <= out_reserve_max ? out_reserve() : nullptr;
    }
    before_error_output();
    return err_block_bytes - err.pending >= most ? err_block + err.pending : nullptr;
}

void err_commit(const char* end) {
    if (combined) {
        out_commit(end);
        return;
    }
    err.pending = static_cast<std::size_t>(end - err_block);
    err_added();
}

void out_cp437(const char* text) {
    if (out.console) {
        own_text_to_console(stdout_stream, text, std::strlen(text));
        return;
    }
    out_commit(copy_own_text(out_reserve(), text, out.utf8));
}

char* copy_cp437_for_stdout(char* dest, const char* text) {
    return copy_own_text(dest, text, out.utf8);
}

void err_cp437(const char* text) {
    before_error_output();
    if (err.console) {
        own_text_to_console(stderr_stream, text, std::strlen(text));
        return;
    }
    if (err_block_bytes - err.pending < utf8_bytes_a_char * std::strlen(text)) {
        write_err();
    }
    err.pending = static_cast<std::size_t>(copy_own_text(err_block + err.pending, text, err.utf8) -
                                           err_block);
    err_added();
}

} // namespace tarvek
