// The reference build's scan of a line, which the program's own is checked against: the
// format itself, through sscanf.
#include "program/line_scan.hpp"

#include "coords/coords.hpp"

#include <cstdio>

namespace tarvek {

int scan_pair_line(const char* line, std::size_t) {
    const int stored = std::sscanf(line, "%7s %8s %7s %8s", latitude1_text, longitude1_text,
                                   latitude2_text, longitude2_text);
    return stored == EOF ? 0 : stored;
}

} // namespace tarvek
