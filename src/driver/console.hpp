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

// User text and plain ASCII: written unchanged to standard output (buffered).
void out_printf(const char* format, ...) TARVEK_PRINTF(1, 2);

// User text and plain ASCII: written unchanged to standard error (unbuffered).
void err_printf(const char* format, ...) TARVEK_PRINTF(1, 2);

// Bytes written unchanged to standard output in one piece.
void out_write(const char* data, std::size_t size);

// The program's own code page 437 text (box drawing, the degree sign): written as the same
// characters in UTF-8 where the stream is a terminal, and as the bytes themselves elsewhere.
void out_own(const char* text);
void err_own(const char* text);

// Copies the program's own text into dest as out_own would write it, without a terminating
// zero, and returns the end; dest needs room for 3 bytes a character.
char* copy_out_own(char* dest, const char* text);

} // namespace tarvek
