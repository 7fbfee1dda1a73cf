// The message of a bad line, "Error in line N:  MESSAGE", put together where the line was read:
// by the one-thread loop as it prints it, or by a worker into its chunk's memory.
#pragma once

#include <cstddef>

namespace tarvek {

// The most bytes format_line_error puts around a message of length bytes: the text before and
// after it and the digits of the largest line number.
constexpr std::size_t line_error_frame_bytes = 40;

// Puts the message of a bad line at dest, which has room for line_error_frame_bytes + length
// bytes (length: the message's own), and returns the end.
char* format_line_error(char* dest, unsigned long long line_number, const char* message,
                        std::size_t length);

// Writes the message of a bad line to standard error and sets error_flag.
void print_line_error(unsigned long long line_number, const char* message);

} // namespace tarvek
