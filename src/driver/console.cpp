#include "driver/console.hpp"

#include "driver/cp437.hpp"
#include "driver/windows_console.hpp"

#include <cstdarg>
#include <cstdlib>
#include <cstring>

#if defined(_WIN32)
#define TARVEK_POSIX_TERMINALS 0
#else
#define TARVEK_POSIX_TERMINALS 1
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tarvek {
namespace {

// Whether standard output and standard error are terminals that show UTF-8.
bool stdout_shows_utf8 = false;
bool stderr_shows_utf8 = false;

// Whether standard output and standard error are one file or pipe (as after 2>&1).
bool streams_share_target = false;

// Whether output formatted in place collects in pending_block before it goes to stdio: only
// for a redirected standard output, so that a terminal still shows each line as it comes.
bool stdout_collects = false;

// Result lines formatted in place, handed to stdio a block at a time: one call for many lines
// instead of one for each.
char pending_block[out_reserve_max];
// How much of pending_block holds output not yet handed to stdio.
std::size_t pending_bytes = 0;

void put_own(std::FILE* stream, bool utf8, const char* text) {
    if (put_own_text_on_console(stream, text, std::strlen(text))) {
        return;
    }
    if (!utf8) {
        std::fputs(text, stream);
        return;
    }
    for (; *text != '\0'; ++text) {
        const auto byte = static_cast<unsigned char>(*text);
        if (byte < 0x80) {
            std::fputc(byte, stream);
        } else {
            std::fputs(cp437_upper_utf8[byte - 0x80], stream);
        }
    }
}

} // namespace

void console_init() {
#if TARVEK_POSIX_TERMINALS
    // A terminal here shows UTF-8, where raw code page 437 bytes would arrive as garbage. A
    // Windows console keeps the bytes unchanged.
    stdout_shows_utf8 = isatty(STDOUT_FILENO) == 1;
    stderr_shows_utf8 = isatty(STDERR_FILENO) == 1;
    // A terminal keeps its line buffering, so results and errors show in input order. The
    // collected block is larger than stdio's buffer, so stdio writes most of it straight on.
    stdout_collects = !stdout_shows_utf8;
    struct stat out;
    struct stat err;
    streams_share_target = fstat(STDOUT_FILENO, &out) == 0 && fstat(STDERR_FILENO, &err) == 0 &&
                           out.st_dev == err.st_dev && out.st_ino == err.st_ino;
#endif
    windows_console_init();
    // Whatever way the process ends, collected output reaches stdio before it is flushed.
    std::atexit(console_flush);
}

void console_flush() {
    if (pending_bytes == 0) {
        return;
    }
    // The block holds result lines only: the program's own text.
    if (!put_own_text_on_console(stdout, pending_block, pending_bytes)) {
        std::fwrite(pending_block, 1, pending_bytes, stdout);
    }
    pending_bytes = 0;
}

void flush_output() {
    console_flush();
    std::fflush(stdout);
}

char* out_reserve(std::size_t size) {
    if (sizeof pending_block - pending_bytes < size) {
        console_flush();
    }
    return pending_block + pending_bytes;
}

void out_commit(const char* end) {
    pending_bytes = static_cast<std::size_t>(end - pending_block);
    if (!stdout_collects) {
        console_flush();
    }
}

void out_printf(const char* format, ...) {
    console_flush();
    va_list args;
    va_start(args, format);
    std::vfprintf(stdout, format, args);
    va_end(args);
}

namespace {

// Standard output's pending bytes go first where both streams share a target.
void before_error_output() {
    console_flush();
    if (streams_share_target) {
        std::fflush(stdout);
    }
}

} // namespace

bool stdout_is_terminal() {
    return stdout_shows_utf8;
}

void err_printf(const char* format, ...) {
    before_error_output();
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
}

void out_cp437(const char* text) {
    console_flush();
    put_own(stdout, stdout_shows_utf8, text);
}

char* copy_cp437_for_stdout(char* dest, const char* text) {
    for (; *text != '\0'; ++text) {
        const auto byte = static_cast<unsigned char>(*text);
        if (byte < 0x80 || !stdout_shows_utf8) {
            *dest++ = *text;
            continue;
        }
        for (const char* shown = cp437_upper_utf8[byte - 0x80]; *shown != '\0'; ++shown) {
            *dest++ = *shown;
        }
    }
    return dest;
}

void err_cp437(const char* text) {
    before_error_output();
    put_own(stderr, stderr_shows_utf8, text);
}

} // namespace tarvek
