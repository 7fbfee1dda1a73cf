// Output to standard output and standard error: the one road every byte of the program takes,
// with its blocks, its flush points and its failure check, and the display of the program's
// own texts.
#pragma once

#include <cstddef>

namespace tarvek {

#if defined(__GNUC__)
#define TARVEK_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define TARVEK_PRINTF(fmt, args)
#endif

// Decides, once for each stream, how output is collected and how the program's own code page
// 437 texts are shown. Called at start, before any output and before any file is opened.
void console_init();

// Whether standard output is a terminal or a Windows console, where each line shows as it
// comes and the program's own texts are shown as characters.
bool stdout_is_terminal();

// Whether standard output is a regular file, whose writes take about as long as the results
// they hold take to compute.
bool stdout_is_file();

// User text and plain ASCII: written unchanged to standard output.
void out_text(const char* text);
void out_write(const char* data, std::size_t size);

// Formatted output to standard output, out_reserve_max - 1 bytes at most.
void out_printf(const char* format, ...) TARVEK_PRINTF(1, 2);

// User text and plain ASCII: written unchanged to standard error. When standard output goes
// to the same file or pipe, what it holds goes first, so that a message never lands inside a
// result line: the message joins it in its block where that target is neither a terminal nor a
// console, and each is written at once elsewhere.
void err_printf(const char* format, ...) TARVEK_PRINTF(1, 2);
void err_write(const char* data, std::size_t size);

// A message formatted in place, as err_write would write it: err_reserve gives room for most
// bytes where the message goes, after what it follows, or nullptr where err_write must take it
// (no room without a write first); err_commit takes the bytes up to end.
char* err_reserve(std::size_t most);
void err_commit(const char* end);

// The most out_reserve gives at once.
constexpr std::size_t out_reserve_max = 2048;

// Output formatted in place: out_reserve gives room for out_reserve_max bytes, the caller
// formats into it and out_commit takes the bytes up to end.
char* out_reserve();
void out_commit(const char* end);

namespace console_detail {
// Whether a write to standard output has failed; the console's, written only by its writes.
extern bool out_failed;
} // namespace console_detail

// Whether a write to standard output has failed: from then on nothing more reaches it. Read
// where it stands: the one-thread loop asks before every line.
inline bool output_failed() {
    return console_detail::out_failed;
}

// Writes out everything collected on both streams. Runs before the program waits for input
// from a pipe or terminal, so that results flow through pipelines.
void flush_output();

// Writes out everything collected, at the end of the run; false when standard output could
// not take all of the run's output.
bool finish_output();

// Sends nothing more to standard output or standard error, and drops what is collected for
// it: the stream is the input file of a refused run, which must stay as it was.
void detach_stdout();
void detach_stderr();

// The program's own code page 437 text (box drawing, the degree sign): written as the same
// characters in UTF-8 where the stream is a terminal, and as the bytes themselves elsewhere.
void out_cp437(const char* text);
void err_cp437(const char* text);

// Copies the program's own text into dest as out_cp437 would write it, without a terminating
// zero, and returns the end; dest needs room for 3 bytes a character.
char* copy_cp437_for_stdout(char* dest, const char* text);

} // namespace tarvek
