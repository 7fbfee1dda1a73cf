// The reference build's scan of a line, which the program's own is checked against: the
// format itself, through sscanf.
#include "line/line_scan.hpp"

#include "coords/coords.hpp"

#include <cstdio>
#include <cstring>

namespace tarvek {

int scan_pair_line(const char* line, std::size_t length, CoordTexts& texts) {
    // The line ends at its length, where it lies: sscanf takes it with a terminating zero. A
    // line of the reader's pieces always fits.
    char copy[160];
    if (length < sizeof copy) {
        std::memcpy(copy, line, length);
        copy[length] = '\0';
        line = copy;
    }
    const int stored = std::sscanf(line, "%7s %8s %7s %8s", texts.latitude1, texts.longitude1,
                                   texts.latitude2, texts.longitude2);
    return stored == EOF ? 0 : stored;
}

int scan_tokens(const char* line, std::size_t length, CoordTexts& texts) {
    return scan_pair_line(line, length, texts);
}

// The reference build takes every piece from its reader, translated.
int scan_piece_tokens(const char*, std::size_t, CoordTexts&, std::size_t&) {
    return -1;
}

} // namespace tarvek
