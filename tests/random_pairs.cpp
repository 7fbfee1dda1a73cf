// Writes a seeded random input file to standard output, for comparing the output of builds on
// different compilers and platforms:
//
//   random_pairs SEED LINES
//
// Most lines are valid pairs, many of them in the places where the solution takes a path of its
// own (pair_maker.hpp), spelled in several ways. The rest are comments, blank lines, every kind of
// bad line, odd separators and line ends, and lines too long for the line buffer. The last pair
// has no newline and is followed by a Ctrl-Z and lines that must never be read.
//
// The same SEED gives the same bytes with every compiler: the engine's sequence is fixed by the
// language, and no library distribution is used.
#include "pair_maker.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using tarvek::test::Point;

tarvek::test::PairMaker maker;

// A number from 0 to n - 1.
int below(int n) {
    return maker.below(n);
}

bool chance(int per_thousand) {
    return maker.chance(per_thousand);
}

using tarvek::test::seconds_per_degree;

// An angle in arc-seconds written as a coordinate text; sometimes with minutes or seconds past
// 59, which are read at face value.
std::string coord_text(int seconds, bool latitude, bool negative) {
    int d = seconds / seconds_per_degree;
    int m = seconds / 60 % 60;
    int s = seconds % 60;
    if (chance(50) && d > 0 && m < 40) {
        --d;
        m += 60;
    }
    if (chance(50) && m > 0 && s < 40) {
        --m;
        s += 60;
    }
    char text[48];
    const char hemisphere = latitude ? (negative ? 'S' : 'N') : (negative ? 'W' : 'E');
    std::snprintf(text, sizeof text, latitude ? "%02d%02d%02d%c" : "%03d%02d%02d%c", d, m, s,
                  hemisphere);
    std::string out = text;
    if (chance(30)) {
        out.back() = static_cast<char>(out.back() - 'A' + 'a');
    }
    return out;
}

std::string lat_text(const Point& p) {
    return coord_text(p.lat, true, p.south);
}
std::string lon_text(const Point& p) {
    return coord_text(p.lon, false, p.west);
}

std::string separator() {
    static const char* const separators[] = {" ", " ", " ", "  ", "\t", " \t ", "\v", "\f", "\r"};
    return separators[below(9)];
}

std::string pair_line(const Point& a, const Point& b) {
    std::string line = chance(50) ? separator() : "";
    line += lat_text(a) + separator() + lon_text(a) + separator() + lat_text(b) + separator() +
            lon_text(b);
    if (chance(30)) {
        line += separator();
    }
    return line;
}

// A valid pair from one of the places the solution treats apart.
std::string valid_line() {
    const auto [a, b] = maker.mixed_pair();
    return pair_line(a, b);
}

std::string comment_line() {
    const int kind = below(5);
    if (kind == 0) {
        return "";
    }
    if (kind == 1) {
        return std::string(static_cast<std::size_t>(below(4)), ' ') + (chance(500) ? "\t" : "");
    }
    // A comment, sometimes indented.
    std::string line(kind == 2 ? static_cast<std::size_t>(1 + below(3)) : 0, ' ');
    line += ':';
    const int length = below(60);
    for (int i = 0; i < length; ++i) {
        // Printable ASCII and code page 437 letters and box characters, echoed unchanged.
        line += chance(900) ? static_cast<char>(' ' + below(95))
                            : static_cast<char>(0x80 + below(0x80));
    }
    return line;
}

// Replaces one character of a random token of a valid line.
std::string spoil(std::string text, const std::string& with) {
    const auto at = static_cast<std::size_t>(below(static_cast<int>(text.size())));
    return text.replace(at, 1, with);
}

std::string bad_line() {
    const Point a = maker.random_point();
    const Point b = maker.random_point();
    std::string lat1 = lat_text(a);
    std::string lon1 = lon_text(a);
    std::string lat2 = lat_text(b);
    std::string lon2 = lon_text(b);
    std::string extra;
    switch (below(10)) {
    case 0: { // a character where a digit must be
        static const char* const bad[] = {"O", "x", "-", "+", ".", ":", "\xa4", "\x82", "/"};
        std::string& t = below(2) == 0 ? lat1 : lon2;
        t = spoil(t.substr(0, t.size() - 1), bad[below(9)]) + t.back();
        break;
    }
    case 1: // too short: the hemisphere, or a digit, is missing
        (below(2) == 0 ? lat2 : lon1).pop_back();
        if (chance(500)) {
            lon1.erase(0, 1);
        }
        break;
    case 2: { // a wrong hemisphere letter
        static const char* const letters[] = {"E", "W", "N", "S", "X", "0", "\xa4", "\x90"};
        std::string& t = below(2) == 0 ? lat1 : lon1;
        t.back() = letters[below(8)][0];
        break;
    }
    case 3: // out of bounds
        if (chance(500)) {
            char t[48];
            std::snprintf(t, sizeof t, "%02d%02d%02dN", 90 + below(10), below(100), below(100));
            lat2 = t;
            if (lat2 == "900000N") {
                lat2 = "900001N";
            }
        } else {
            char t[48];
            std::snprintf(t, sizeof t, "%03d%02d%02dW", 180 + below(820), below(100), below(100));
            lon1 = t;
            if (lon1 == "1800000W") {
                lon1 = "1800100W";
            }
        }
        break;
    case 4: { // one to three tokens
        const int keep = 1 + below(3);
        std::string line = lat1;
        if (keep > 1) {
            line += separator() + lon1;
        }
        if (keep > 2) {
            line += separator() + lat2;
        }
        return line;
    }
    case 5: // an over-long token, split after its width
        lat1 += static_cast<char>('0' + below(10));
        break;
    case 6: // tokens after the fourth are ignored
        extra = separator() + (chance(500) ? lon1 : std::string("junk ") + lat2);
        break;
    case 7: // an empty-looking token of control bytes
        lon2 = std::string(1, static_cast<char>(1 + below(8)));
        break;
    case 8: // lower case and accented letters, folded
        lat2 = spoil(lat2, "\x81");
        break;
    default: // ten or more characters where seven are wanted
        lat1 = lat1 + lon1;
        break;
    }
    return lat1 + separator() + lon1 + separator() + lat2 + separator() + lon2 + extra;
}

// A line past the 159 characters of the line buffer: its pieces are read as lines of their own.
std::string long_line() {
    std::string line;
    const int pairs = 3 + below(5);
    for (int i = 0; i < pairs; ++i) {
        line += valid_line() + std::string(static_cast<std::size_t>(below(20)), ' ');
    }
    return chance(300) ? ":" + line : line;
}

std::string line_end() {
    const int r = below(100);
    return r < 75 ? "\n" : r < 97 ? "\r\n" : "\r\r\n";
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: random_pairs SEED LINES\n");
        return 2;
    }
    maker.seed(std::strtoull(argv[1], nullptr, 10));
    const long lines = std::strtol(argv[2], nullptr, 10);
    std::string out;
    for (long i = 0; i < lines; ++i) {
        const int r = below(1000);
        out += r < 800   ? valid_line()
               : r < 870 ? comment_line()
               : r < 990 ? bad_line()
                         : long_line();
        out += line_end();
        if (out.size() > (1 << 20)) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    }
    out += valid_line() + "\x1a" + "302513N 0180655E 321255N 0153155E\n" + bad_line() + "\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
