// The report lines both modes share: the header box and one result line.
#pragma once

#include "decimal/fixed_decimal.hpp"

#include <cstddef>

namespace tarvek {

// Room for any result line: the four text buffers, the blanks between the fields, four numbers
// of any width, the degree sign as UTF-8 and the newline.
constexpr std::size_t result_line_bytes = 8 + 10 + 8 + 10 + 16 + 4 * fixed1_max_chars + 4;

// Writes the first n strings of table to standard output, each followed by a newline.
void print_lines(const char* const* table, int n);

// Writes the three lines of the header box.
void print_header();

// Formats the result line of the pair just evaluated into out, as standard output shows it,
// without a terminating zero; returns the end. out needs result_line_bytes of room.
char* format_result_line(char* out);

// Writes the result line of the pair just evaluated, in one piece: formatted in place
// (print_result.cpp), or through printf in the reference build (print_result_printf.cpp).
void print_result();

} // namespace tarvek
