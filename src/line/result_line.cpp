#include "line/result_line.hpp"

#include "base/words.hpp"
#include "console/console.hpp"
#include "decimal/fixed_decimal.hpp"

#include <cstdint>

namespace tarvek {
namespace {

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

char* format_result_line(char* out, const CoordTexts& texts, const PairResult& result) {
    // "%s %s   %s %s  %8.1f  %8.1f  %8.1f     %5.1f", the degree sign and the newline.
    out = put_coord_text(out, texts.latitude1);
    out = put_chars(out, " ");
    out = put_coord_text(out, texts.longitude1);
    out = put_chars(out, "   ");
    out = put_coord_text(out, texts.latitude2);
    out = put_chars(out, " ");
    out = put_coord_text(out, texts.longitude2);
    out = put_chars(out, "  ");
    out = put_fixed1(out, result.miles, 8);
    out = put_chars(out, "  ");
    out = put_fixed1(out, result.nautical_miles, 8);
    out = put_chars(out, "  ");
    out = put_fixed1(out, result.kilometres, 8);
    out = put_chars(out, "     ");
    out = put_fixed1(out, result.course, 5);
    return copy_cp437_for_stdout(out, "\xf8\n");
}

static_assert(result_line_bytes <= out_reserve_max);

} // namespace tarvek
