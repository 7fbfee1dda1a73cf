// What one line of an input file gives: a comment or blank line echoed, an error, or a result.
#pragma once

#include "line/evaluate_pair.hpp"
#include "line/line_scan.hpp"

#include <cstddef>
#include <cstring>

namespace tarvek {

constexpr const char* partial_coordinate_message = "Partial coordinate";

// What a scanned line is, from its tokens and texts as scan_pair_line stored them: a comment
// or blank line (echoed), a partial line (its message), or a pair to evaluate.
enum class LineKind { echoed, partial, pair };

inline LineKind line_kind(int tokens, const CoordTexts& texts) {
    if (tokens == 0 || texts.latitude1[0] == ':') {
        return LineKind::echoed;
    }
    return tokens < 4 ? LineKind::partial : LineKind::pair;
}

// The size of the text a comment or blank line echoes, from the second of its length
// characters up to its first zero byte or its end: the colon, or the first blank, is dropped.
inline std::size_t echoed_size(const char* line, std::size_t length) {
    if (length <= 1) {
        return 0;
    }
    const void* const zero = std::memchr(line + 1, '\0', length - 1);
    return zero != nullptr ? static_cast<std::size_t>(static_cast<const char*>(zero) - line - 1)
                           : length - 1;
}

// Evaluates line of length characters with the state of pair, after its scan has stored tokens
// texts in pair, and hands what it gives to out: out.echo(text, size) for a comment or blank
// line when echo is 1 (echoed_size characters from the line's second on), out.error(message)
// for a bad line, out.result(pair) for a good pair, whose texts and result are then in pair.
// The one-thread loop prints at once; the threads collect in memory.
template <typename Out>
void evaluate_scanned_line(const char* line, std::size_t length, int tokens, int echo,
                           PairReading& pair, Out& out) {
    CoordReading& reading = pair.reading;
    switch (line_kind(tokens, reading.texts)) {
    case LineKind::echoed:
        if (echo != 0) {
            out.echo(line + 1, echoed_size(line, length));
        }
        return;
    case LineKind::partial:
        out.error(partial_coordinate_message);
        return;
    case LineKind::pair:
        break;
    }
    if (evaluate_pair(pair) == 0) {
        out.error(reading.error_message);
        return;
    }
    out.result(pair);
}

// Scans line, laid out as scan_pair_line takes it, into pair and evaluates it
// (evaluate_scanned_line).
template <typename Out>
void evaluate_line(const char* line, std::size_t length, int echo, PairReading& pair, Out& out) {
    evaluate_scanned_line(line, length, scan_pair_line(line, length, pair.reading.texts), echo,
                          pair, out);
}

} // namespace tarvek
