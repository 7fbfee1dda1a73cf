/*
 * Builds the text of a pair's result line along two paths that are meant to give the same bytes.
 * The general path appends texts and numbers one after another, each step returning where the next
 * begins. The usual path turns the four numbers into tenths, the tenths into words and the words
 * into ten-column fields at fixed places, and falls back to the general path when a number has no
 * short form.
 */
#include "line/result_line.hpp"

#include "base/words.hpp"
#include "console/console.hpp"
#include "decimal/fixed_decimal.hpp"

#include <cstdint>
#include <cstring>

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
    // Eight bytes are copied whatever the text's length. For "000001N" the zero is byte 7, so out
    // + 7 is returned and the next put overwrites the stored zero.
    const std::uint64_t word = load_word(text);
    store_word(out, word);
    if (const std::uint64_t zero_bytes = zero_byte_flags(word); zero_bytes != 0) {
        return out + first_flagged_byte(zero_bytes);
    }
    return put_text(out + sizeof word, text + sizeof word);
}

template <std::size_t n> char* put_chars(char* out, const char (&chars)[n]) {
    // The bound leaves out the literal's terminating zero: " " has n = 2 and gives one character.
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
    // Five blanks and a width of 5 fill the same ten columns as two blanks and a width of 8, so
    // the usual path can lay out the course like a distance.
    out = put_chars(out, "     ");
    out = put_fixed1(out, result.course, 5);
    return copy_cp437_for_stdout(out, "\xf8\n");
}

std::int64_t short_field_tenths(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    // The sign bit catches negative zero, which a comparison with zero would let pass, and the
    // negated condition also turns away NaN.
    if (!((bits >> 63) == 0 && value < 999999.0)) {
        return -1;
    }
    const double scaled = value * 10;
    const auto whole = static_cast<std::uint32_t>(scaled);
    const double fraction = scaled - whole;
    // The product is itself rounded, so a half here need not be a true tie: 0.35 is stored
    // slightly below its decimal value, yet gives 3.5. Other fractions round plainly, 12.37 to
    // 124.
    if (fraction == 0.5) {
        return -1;
    }
    return whole + (fraction > 0.5 ? 1 : 0);
}

std::size_t result_line_tail(char* tail) {
    std::memset(tail, 0, 8);
    return static_cast<std::size_t>(copy_cp437_for_stdout(tail, "\xf8\n") - tail);
}

UsualFields usual_fields_of(const std::uint64_t (&words)[4]) {
    UsualFields fields;
    for (std::size_t f = 0; f < 4; ++f) {
        char* const field = fields.bytes + f * usual_field_columns;
        field[0] = ' ';
        field[1] = ' ';
        store_word(field + 2, words[f]);
    }
    return fields;
}

char* put_usual_result_line(char* out, const UsualTextWords& texts, const UsualFields& fields,
                            const char* tail, std::size_t tail_size) {
    out = put_usual_texts(out, texts.words[0], texts.words[1], texts.words[2], texts.words[3]);
    return put_usual_fields(out, fields, tail, tail_size);
}

char* format_usual_result_line(char* out, const CoordTexts& texts, const PairResult& result,
                               const char* tail, std::size_t tail_size) {
    const std::int64_t tenths[4] = {
        short_field_tenths(result.miles), short_field_tenths(result.nautical_miles),
        short_field_tenths(result.kilometres), short_field_tenths(result.course)};
    // The course's field holds 5 columns below 1000.0; the distances' 8 below 1000000.0.
    if ((tenths[0] | tenths[1] | tenths[2] | tenths[3]) < 0 || tenths[3] >= 10000) {
        return format_result_line(out, texts, result);
    }
    std::uint64_t words[4];
    for (int k = 0; k < 4; ++k) {
        words[k] = fixed1_detail::short_field_word(static_cast<std::uint32_t>(tenths[k]));
    }
    // Each load takes eight bytes. A latitude's eighth is replaced by a blank in put_usual_texts,
    // but a shorter text would leave a zero byte in the line.
    const UsualTextWords text_words{{load_word(texts.latitude1), load_word(texts.longitude1),
                                     load_word(texts.latitude2), load_word(texts.longitude2)}};
    return put_usual_result_line(out, text_words, usual_fields_of(words), tail, tail_size);
}

static_assert(result_line_bytes <= out_reserve_max);

} // namespace tarvek
