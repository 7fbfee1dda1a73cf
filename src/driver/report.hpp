// The report lines both modes share: the header box and one result line.
#pragma once

namespace tarvek {

// Writes the first n strings of table to standard output, each followed by a newline.
void print_lines(const char* const* table, int n);

// Writes the three lines of the header box.
void print_header();

// Writes the result line of the pair just evaluated.
void print_result();

} // namespace tarvek
