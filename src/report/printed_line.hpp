// A line's outcome printed as it comes, as the one-thread loop prints it: the echo of a comment
// or blank line, the message of a bad line, or the result line.
#pragma once

#include "line/evaluate_pair.hpp"

namespace tarvek {

// Writes the message of a bad line and sets error_flag.
void print_line_error(unsigned long long line_number, const char* message);

// The lines of the one-thread loop, printed as they come; line_number is the current line's.
struct PrintedLine {
    const unsigned long long& line_number;

    void echo(const char* text);
    void error(const char* message);
    void result(const PairReading& pair);
};

} // namespace tarvek
