/*
 * Builds the header box at compile time and prints it. Each BoxLine holds one zero-terminated
 * line, and header_lines points into the three of them. print_header hands that table to
 * print_lines, which adds the newlines.
 */
#include "report/report.hpp"

#include "console/console.hpp"

#include <array>
#include <cstddef>

namespace tarvek {
namespace {

constexpr std::size_t box_inner_width = 75;

// One line of the code page 437 header box: a corner or bar, the inner 75 bytes, another.
struct BoxLine {
    // Two border bytes, 75 inner bytes and a terminating zero make 78; the {} supplies the zero at
    // index 77, which neither constructor writes.
    std::array<char, box_inner_width + 3> text{};

    constexpr BoxLine(char left, char fill, char right) {
        text[0] = left;
        for (std::size_t i = 1; i <= box_inner_width; ++i) {
            text[i] = fill;
        }
        text[box_inner_width + 1] = right;
    }
    // The array reference takes only a literal of 75 characters plus its zero, so a heading of
    // another width fails to compile.
    constexpr BoxLine(char bar, const char (&inner)[box_inner_width + 1]) {
        text[0] = bar;
        for (std::size_t i = 0; i < box_inner_width; ++i) {
            text[i + 1] = inner[i];
        }
        text[box_inner_width + 1] = bar;
    }
};

constexpr BoxLine box_top('\xda', '\xc4', '\xbf');
constexpr BoxLine
    box_middle('\xb3',
               "FROM              TO                   MILES        NM        KM    BEARING");
constexpr BoxLine box_bottom('\xc0', '\xc4', '\xd9');

constexpr std::array<const char*, 3> header_lines{box_top.text.data(), box_middle.text.data(),
                                                  box_bottom.text.data()};

} // namespace

void print_lines(const char* const* table, int n) {
    for (int i = 0; i < n; ++i) {
        out_cp437(table[i]);
        out_cp437("\n");
    }
}

void print_header() {
    print_lines(header_lines.data(), static_cast<int>(header_lines.size()));
}

} // namespace tarvek
