// What one line of an input file gives: a comment or blank line echoed, an error, or a result.
#pragma once

#include "coords/coords.hpp"
#include "geo/geo.hpp"
#include "program/line_scan.hpp"

#include <cstddef>

namespace tarvek {

constexpr const char* partial_coordinate_message = "Partial coordinate";

// Writes the message of a bad line and sets error_flag.
void print_line_error(unsigned long long line_number, const char* message);

// The lines of the one-thread loop, printed as they come; line_number is the current line's.
struct PrintedLine {
    const unsigned long long& line_number;

    void echo(const char* text);
    void error(const char* message);
    void result();
};

// Scans and evaluates line, whose first length characters can be read, and hands what it
// gives to out: out.echo(text) for a comment or blank line when echo is 1 (the text from the
// line's second character on, up to its first zero byte), out.error(message) for a bad line,
// out.result() for a good pair, whose values are then in the coordinate texts and pair_result.
// The one-thread loop prints at once; the threads collect in memory.
template <typename Out> void evaluate_line(char* line, std::size_t length, int echo, Out& out) {
    const int tokens = scan_pair_line(line, length);
    if (tokens == 0 || latitude1_text[0] == ':') {
        if (echo != 0) {
            // From the second character: the colon, or the first blank, is dropped.
            out.echo(line + 1);
        }
        return;
    }
    if (tokens < 4) {
        out.error(partial_coordinate_message);
        return;
    }
    if (evaluate_pair() == 0) {
        out.error(error_message);
        return;
    }
    out.result();
}

} // namespace tarvek
