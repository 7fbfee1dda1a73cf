// Output to standard output and standard error, and the display of the program's own texts.
#pragma once

#include <cstddef>
#include <cstdio>

namespace tarvek {

#if defined(__GNUC__)
#define TARVEK_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define TARVEK_PRINTF(fmt, args)
#endif

// Decides, once for each stream, how the program's own code page 437 texts are shown. Called
// at start, before any output.
void console_init();

// Whether standard output is a terminal, where each line shows as it comes.
bool stdout_is_terminal();

// User text and plain ASCII: written unchanged to standard output (buffered).
void out_printf(const char* format, ...) TARVEK_PRINTF(1, 2);

// User text and plain ASCII: written unchanged to standard error (unbuffered). When standard
// output goes to the same file or pipe, what it holds goes first, so that a message never
// lands inside a result line.
void err_printf(const char* format, ...) TARVEK_PRINTF(1, 2);

// The most out_reserve gives at once.
constexpr std::size_t out_reserve_max = 1 << 16;

// Output formatted in place: out_reserve gives room for size bytes (out_reserve_max at most), the
// caller formats into it and out_commit takes the bytes up to end. A redirected standard
// output collects them and hands them to stdio a block at a time; a terminal gets them at once.
// Every other output, and console_flush, first hands over what has collected, so nothing
// changes order on any stream.
char* out_reserve(std::size_t size);
void out_commit(const char* end);

// Hands collected output to stdio. The process end runs it too, before stdio's own flush.
void console_flush();

// Writes out everything computed so far: collected output and stdio's buffer. Runs before the
// program waits for input from a pipe or terminal, so that results flow through pipelines.
void flush_output();

// The program's own code page 437 text (box drawing, the degree sign): written as the same
// characters in UTF-8 where the stream is a terminal, and as the bytes themselves elsewhere.
void out_cp437(const char* text);
void err_cp437(const char* text);

// Copies the program's own text into dest as out_cp437 would write it, without a terminating
// zero, and returns the end; dest needs room for 3 bytes a character.
char* copy_cp437_for_stdout(char* dest, const char* text);

} // namespace tarvek
