// Splitting a line of the input file into the four coordinate texts.
#pragma once

#include "coords/coords.hpp"

#include <cstddef>

namespace tarvek {

// Scans line as the format "%7s %8s %7s %8s" does into the texts latitude 1, longitude 1,
// latitude 2 and longitude 2: each token is the next run of non-blank characters, at most 7, 8, 7
// and 8 long, and the rest of a longer run becomes the next token. Returns the number stored, 0 to
// 4; the buffers after the last one stored keep their contents. The line is its length
// characters, or those before its first zero byte; scan_buffer_bytes from line on may be read
// whatever its length, and the bytes behind it may be anything but must be defined: a line is
// scanned where it lies, in the reader's block or a chunk's text. The reference build scans
// with sscanf itself (line_scan_sscanf.cpp).
int scan_pair_line(const char* line, std::size_t length, CoordTexts& texts);

// The bytes from the start of a line that scan_pair_line and scan_tokens read, at most: the scan
// of a line of odd blanks then looks at whole blocks of it with no test of its length.
constexpr std::size_t scan_buffer_bytes = 72;

// scan_pair_line without its quick way for the usual layout, for a line scan_full_widths has
// declined.
int scan_tokens(const char* line, std::size_t length, CoordTexts& texts);

// The layout of nearly every line: four tokens of the full widths, one blank between them and
// the first 33 characters printable ASCII, which no sscanf blank can be. Stores the tokens and
// returns true, as scan_pair_line would store them, or returns false and stores nothing.
// Reads the first 33 characters of line, which must be there, and no more. The program's own
// scan (line_scan.cpp) has it; the reference build's has not.
bool scan_full_widths(const char* line, CoordTexts& out);

// The characters scan_full_widths reads.
constexpr std::size_t full_width_line_chars = 33;

} // namespace tarvek
