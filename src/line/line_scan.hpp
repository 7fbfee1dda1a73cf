// Splitting a line of the input file into the four coordinate texts.
#pragma once

#include "coords/coords.hpp"

#include <cstddef>

namespace tarvek {

// Scans line as the format "%7s %8s %7s %8s" does into the texts latitude 1, longitude 1,
// latitude 2 and longitude 2: each token is the next run of non-blank characters, at most 7, 8, 7
// and 8 long, and the rest of a longer run becomes the next token. Returns the number stored, 0 to
// 4; the buffers after the last one stored keep their contents. The first length characters of line
// can all be read (zero bytes among them end the line as usual), which makes the usual layout of
// four full-width tokens quicker to scan. The reference build scans with sscanf itself
// (line_scan_sscanf.cpp).
int scan_pair_line(const char* line, std::size_t length, CoordTexts& texts);

} // namespace tarvek
