// Seeded random pair files with every kind of line the batch mode tells apart: valid pairs (most
// in the places where the solution takes a path of its own, pair_maker.hpp) in several spellings
// and spacings, comments, blank lines, every kind of bad line, lines too long for the line buffer,
// zero bytes and stray carriage returns, and LF, CR LF and CR CR LF line ends. The last pair has
// no newline and is followed by a Ctrl-Z and lines that must never be read. The input of the
// fast path comparison and, through random_pairs, of the platform comparison and the threads test.
//
// The same seed gives the same bytes with every compiler: every draw is a statement of its own
// or in a braced list, never two in one call's arguments or one sum, whose order is unspecified.
#pragma once

#include "support/pair_maker.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace test_support {

class LineMaker {
  public:
    explicit LineMaker(std::uint64_t seed) : pairs_(seed) {}

    PairMaker& pairs() { return pairs_; }

    // A coordinate of the point, mostly in its usual spelling; sometimes with minutes or seconds
    // past 59, which are read at face value, or with a lower-case hemisphere letter.
    std::string lat_text(const Point& p) { return coordinate(p.lat, true, p.south); }
    std::string lon_text(const Point& p) { return coordinate(p.lon, false, p.west); }

    // A file of the given number of lines and the tail, handed to put(const std::string&) in
    // pieces of about a megabyte.
    template <class Put> void write_file(long lines, Put put) {
        constexpr std::size_t piece_bytes = 1 << 20;
        std::string out;
        for (long i = 0; i < lines; ++i) {
            out += line();
            out += line_end();
            if (out.size() > piece_bytes) {
                put(out);
                out.clear();
            }
        }
        out += tail();
        put(out);
    }

    std::string file(long lines) {
        std::string bytes;
        write_file(lines, [&bytes](const std::string& piece) { bytes += piece; });
        return bytes;
    }

  private:
    int below(int n) { return pairs_.below(n); }
    bool chance(int per_thousand) { return pairs_.chance(per_thousand); }

    // One line without its end, of a kind drawn at random, valid pairs the most common.
    std::string line() {
        const int r = below(1000);
        return r < 700   ? valid_line()
               : r < 740 ? comment_line()
               : r < 780 ? blank_line()
               : r < 970 ? bad_line()
                         : long_line();
    }

    std::string line_end() {
        const int r = below(100);
        return r < 75 ? "\n" : r < 97 ? "\r\n" : "\r\r\n";
    }

    // The end of every file: a last pair without a newline, a Ctrl-Z and what must not be read.
    std::string tail() {
        std::string out = valid_line();
        out += "\x1a"
               "302513N 0180655E 321255N 0153155E\n";
        out += bad_line();
        out += '\n';
        return out;
    }

    std::string coordinate(int seconds, bool latitude, bool negative) {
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
        std::snprintf(text, sizeof text, latitude ? "%02d%02d%02d%c" : "%03d%02d%02d%c", d, m, s,
                      hemisphere_letter(latitude, negative));
        std::string out = text;
        if (chance(30)) {
            out.back() = static_cast<char>(out.back() - 'A' + 'a');
        }
        return out;
    }

    // Blanks between tokens: mostly one space, sometimes a run of the other white space.
    std::string separator() {
        static const char* const blanks[] = {" ", " ", " ", "  ", "\t", " \t ", "\v", "\f", "\r"};
        std::string out = blanks[below(9)];
        while (chance(100)) {
            out += blanks[below(9)];
        }
        return out;
    }

    std::string joined(const std::string& t1, const std::string& t2, const std::string& t3,
                       const std::string& t4) {
        std::string line = t1;
        for (const std::string* t : {&t2, &t3, &t4}) {
            line += separator();
            line += *t;
        }
        return line;
    }

    // Bytes of the kinds a line holds and a few it should not.
    std::string soup(int length) {
        static constexpr char alphabet[] = "0123456789NSEWnsew:aZ/.-\x80\x82\x85\xa4\xe1\xff \t";
        std::string out;
        for (int i = 0; i < length; ++i) {
            out += alphabet[below(static_cast<int>(sizeof alphabet) - 1)];
        }
        return out;
    }

    std::string pair_line(const Point& a, const Point& b) {
        std::string line = chance(50) ? separator() : "";
        const std::string lat1 = lat_text(a);
        const std::string lon1 = lon_text(a);
        const std::string lat2 = lat_text(b);
        const std::string lon2 = lon_text(b);
        line += joined(lat1, lon1, lat2, lon2);
        if (chance(30)) {
            line += separator();
        }
        return line;
    }

    std::string valid_line() {
        const PointPair pair = pairs_.mixed_pair();
        return pair_line(pair.first, pair.second);
    }

    // Printable ASCII and code page 437 letters and box characters, echoed unchanged.
    std::string comment_line() {
        std::string line = chance(300) ? separator() : "";
        line += ':';
        const int length = below(60);
        for (int i = 0; i < length; ++i) {
            line += chance(900) ? static_cast<char>(' ' + below(95))
                                : static_cast<char>(0x80 + below(0x80));
        }
        return line;
    }

    std::string blank_line() {
        static const char* const blanks[] = {" ", " ", " ", "\t", "\v", "\f", "\r"};
        std::string line;
        for (int n = below(5); n > 0; --n) {
            line += blanks[below(7)];
        }
        return line;
    }

    // Replaces one character of the text.
    std::string spoil(std::string text, const std::string& with) {
        const auto at = static_cast<std::size_t>(below(static_cast<int>(text.size())));
        return text.replace(at, 1, with);
    }

    // A text of the bound's angle plus 1 to 99 seconds, or 60 minutes and 1 to 99 seconds.
    std::string just_past(bool latitude) {
        const bool sixty = chance(500);
        const int seconds = 1 + below(99);
        char text[16];
        if (latitude) {
            std::snprintf(text, sizeof text, sixty ? "8960%02dN" : "9000%02dS", seconds);
        } else {
            std::snprintf(text, sizeof text, sixty ? "17960%02dE" : "18000%02dW", seconds);
        }
        return text;
    }

    std::string far_past(bool latitude) {
        const int d = latitude ? 90 + below(10) : 180 + below(820);
        const int m = below(100);
        const int s = below(100);
        char text[48];
        std::snprintf(text, sizeof text, latitude ? "%02d%02d%02dN" : "%03d%02d%02dW", d, m, s);
        std::string out = text;
        // The bound itself is in bounds.
        if (out == "900000N") {
            out = "900001N";
        } else if (out == "1800000W") {
            out = "1800100W";
        }
        return out;
    }

    std::string bad_line() {
        const Point a = pairs_.random_point();
        const Point b = pairs_.random_point();
        std::string lat1 = lat_text(a);
        std::string lon1 = lon_text(a);
        std::string lat2 = lat_text(b);
        std::string lon2 = lon_text(b);
        switch (below(13)) {
        case 0: { // a character where a digit must be
            static const char* const bad[] = {"O", "x", "-", "+", ".", ":", "\xa4", "\x82", "/"};
            std::string& t = below(2) == 0 ? lat1 : lon2;
            const char hemisphere = t.back();
            const char* const with = bad[below(9)];
            t = spoil(t.substr(0, t.size() - 1), with) + hemisphere;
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
        case 3: { // out of bounds, far or by a few seconds
            const bool latitude = chance(500);
            std::string& t = latitude ? lat2 : lon1;
            t = chance(500) ? far_past(latitude) : just_past(latitude);
            break;
        }
        case 4: { // one to three tokens
            const int keep = 1 + below(3);
            std::string line = lat1;
            if (keep > 1) {
                line += separator();
                line += lon1;
            }
            if (keep > 2) {
                line += separator();
                line += lat2;
            }
            return line;
        }
        case 5: { // a character doubled: the token's rest becomes the next token
            std::string* const tokens[] = {&lat1, &lon1, &lat2, &lon2};
            std::string& t = *tokens[below(4)];
            const auto at = static_cast<std::size_t>(below(static_cast<int>(t.size())));
            t.insert(at, 1, t[at]);
            break;
        }
        case 6: { // tokens after the fourth are ignored
            std::string extra = separator();
            extra += chance(500) ? lon1 : soup(below(20));
            lon2 += extra;
            break;
        }
        case 7: // an empty-looking token of control bytes
            lon2 = std::string(1, static_cast<char>(1 + below(8)));
            break;
        case 8: // lower case and accented letters, folded
            lat2 = spoil(lat2, "\x81");
            break;
        case 9: // ten or more characters where seven are wanted
            lat1 += lon1;
            break;
        case 10: { // cut short anywhere
            std::string line = joined(lat1, lon1, lat2, lon2);
            line.resize(static_cast<std::size_t>(below(static_cast<int>(line.size()))));
            return line;
        }
        case 11: { // a zero byte or a carriage return in place of a character, or between two
            std::string line = joined(lat1, lon1, lat2, lon2);
            const char stray = chance(500) ? '\0' : '\r';
            const auto at = static_cast<std::size_t>(below(static_cast<int>(line.size())));
            if (chance(500)) {
                line[at] = stray;
            } else {
                line.insert(at, 1, stray);
            }
            return line;
        }
        default: // bytes at random, often taken for tokens
            return soup(below(45));
        }
        return joined(lat1, lon1, lat2, lon2);
    }

    // A line past the 159 characters of the line buffer: its pieces are read as lines of their
    // own; one that begins as a comment goes on with pairs.
    std::string long_line() {
        std::string line = chance(300) ? ":" : "";
        const auto length = static_cast<std::size_t>(150 + below(400));
        while (line.size() < length) {
            line += valid_line();
            line += std::string(static_cast<std::size_t>(below(20)), ' ');
        }
        return line;
    }

    PairMaker pairs_;
};

} // namespace test_support
