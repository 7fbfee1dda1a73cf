// What one line of an input file gives: a comment or blank line echoed, an error, or a result.
#pragma once

#include "line/evaluate_pair.hpp"
#include "line/line_scan.hpp"

#include <cstddef>

namespace tarvek {

constexpr const char* partial_coordinate_message = "Partial coordinate";

// Scans and evaluates line, whose first length characters can be read, with the state of
// pair, and hands what it gives to out: out.echo(text) for a comment or blank line when echo
// is 1 (the text from the line's second character on, up to its first zero byte),
// out.error(message) for a bad line, out.result(pair) for a good pair, whose texts and result
// are then in pair. The one-thread loop prints at once; the threads collect in memory.
template <typename Out>
void evaluate_line(char* line, std::size_t length, int echo, PairReading& pair, Out& out) {
    CoordReading& reading = pair.reading;
    const int tokens = scan_pair_line(line, length, reading.texts);
    if (tokens == 0 || reading.texts.latitude1[0] == ':') {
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
    if (evaluate_pair(pair) == 0) {
        out.error(reading.error_message);
        return;
    }
    out.result(pair);
}

} // namespace tarvek
