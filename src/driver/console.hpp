// Formatted output to standard output and standard error.
#pragma once

#include <cstdio>

namespace tarvek {

#if defined(__GNUC__)
#define TARVEK_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define TARVEK_PRINTF(fmt, args)
#endif

// Results and echoed lines: standard output, buffered.
void out_printf(const char* format, ...) TARVEK_PRINTF(1, 2);

// Usage text and error messages: standard error, unbuffered so they show at once.
void err_printf(const char* format, ...) TARVEK_PRINTF(1, 2);

} // namespace tarvek
