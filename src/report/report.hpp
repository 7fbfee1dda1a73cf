// The report lines both modes share: the header box and one result line.
#pragma once

#include "line/evaluate_pair.hpp"

namespace tarvek {

// Writes the first n strings of table to standard output, each followed by a newline.
void print_lines(const char* const* table, int n);

// Writes the three lines of the header box.
void print_header();

// Writes the result line of the pair just evaluated, in one piece: formatted in place
// (print_result.cpp), or through printf in the reference build (print_result_printf.cpp).
void print_result(const PairReading& pair);

} // namespace tarvek
