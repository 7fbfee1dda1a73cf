#include "program/report.hpp"

#include "base/words.hpp"
#include "console/console.hpp"
#include "coords/coords.hpp"
#include "decimal/fixed_decimal.hpp"
#include "geo/geo.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tarvek {
namespace {

constexpr std::size_t box_inner_width = 75;

// One line of the code page 437 header box: a corner or bar, the inner 75 bytes, another.
struct BoxLine {
    std::array<char, box_inner_width + 3> text{};

    constexpr BoxLine(char left, char fill, char right) {
        text[0] = left;
        for (std::size_t i = 1; i <= box_inner_width; ++i) {
            text[i] = fill;
        }
        text[box_inner_width + 1] = right;
    }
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

char* put_text(char* out, const char* text) {
    for (; *text != '\0'; ++text) {
        *out++ = *text;
    }
    return out;
}

// put_text for a coordinate text buffer, which holds at least 8 bytes: those move as one word,
// and the first zero byte among them ends the text. The room behind out takes the word.
char* put_coord_text(char* out, const char* text) {
    const std::uint64_t word = load_word(text);
    store_word(out, word);
    if (const std::uint64_t zero_bytes = zero_byte_flags(word); zero_bytes != 0) {
        return out + first_flagged_byte(zero_bytes);
    }
    return put_text(out + sizeof word, text + sizeof word);
}

template <std::size_t n> char* put_chars(char* out, const char (&chars)[n]) {
    for (std::size_t i = 0; i + 1 < n; ++i) {
        *out++ = chars[i];
    }
    return out;
}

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

char* format_result_line(char* out) {
    // "%s %s   %s %s  %8.1f  %8.1f  %8.1f     %5.1f", the degree sign and the newline.
    out = put_coord_text(out, latitude1_text);
    out = put_chars(out, " ");
    out = put_coord_text(out, longitude1_text);
    out = put_chars(out, "   ");
    out = put_coord_text(out, latitude2_text);
    out = put_chars(out, " ");
    out = put_coord_text(out, longitude2_text);
    out = put_chars(out, "  ");
    out = put_fixed1(out, pair_result.miles, 8);
    out = put_chars(out, "  ");
    out = put_fixed1(out, pair_result.nautical_miles, 8);
    out = put_chars(out, "  ");
    out = put_fixed1(out, pair_result.kilometres, 8);
    out = put_chars(out, "     ");
    out = put_fixed1(out, pair_result.course, 5);
    return copy_cp437_for_stdout(out, "\xf8\n");
}

static_assert(result_line_bytes <= out_reserve_max);

} // namespace tarvek
