// The result line of one pair: its four texts, the distance in three units and the course.
#pragma once

#include "base/words.hpp"
#include "coords/coords.hpp"
#include "coords/usual_words.hpp"
#include "decimal/fixed_decimal.hpp"
#include "geo/geo.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tarvek {

// Room for any result line: the four text buffers, the blanks between the fields, four numbers
// of any width, the degree sign as UTF-8 and the newline.
constexpr std::size_t result_line_bytes = sizeof(CoordTexts) + 16 + 4 * fixed1_max_chars + 4;

// Formats the result line of texts and result into out, as standard output shows it, without
// a terminating zero; returns the end. out needs result_line_bytes of room.
char* format_result_line(char* out, const CoordTexts& texts, const PairResult& result);

// format_result_line for a pair read from a line of the usual layout: each text exactly its
// longest length. The fields then stand at fixed places, and a line whose four numbers are
// short, non-negative and no tie in their last digit is put together from words; any other
// goes through format_result_line. tail is what format_result_line ends with, the degree sign
// and the newline as standard output takes them (result_line_tail: 8 bytes, tail_size of them
// the tail's).
char* format_usual_result_line(char* out, const CoordTexts& texts, const PairResult& result,
                               const char* tail, std::size_t tail_size);

// The tenths put_fixed1 prints of value in a field of at most 8 columns, or -1 where it goes
// the exact way: a negative value or negative zero, 999999.0 or more, NaN, or a tie in the
// last digit.
std::int64_t short_field_tenths(double value);

// The columns of a usual result line from 35 to 74, each field behind two blanks: miles,
// nautical miles and kilometres, each as short_field_word makes it, and the course's word,
// whose first three columns are blank below 1000.0 and stand among its five blanks.
constexpr std::size_t usual_fields_at = 35;
constexpr std::size_t usual_field_columns = 10;
struct UsualFields {
    char bytes[4 * usual_field_columns];
};

// The fields of four short_field_word words.
UsualFields usual_fields_of(const std::uint64_t (&words)[4]);

// The result line of the texts of words, each exactly its longest length, with fields;
// returns the end. Its two parts follow.
char* put_usual_result_line(char* out, const UsualTextWords& texts, const UsualFields& fields,
                            const char* tail, std::size_t tail_size);

// The texts of a usual result line, "LAT1 LON1   LAT2 LON2", 35 columns, from their words:
// the columns of its fields follow, where put_usual_fields puts them. Inline, so that a batch's
// words go from its lanes to the line in registers.
inline char* put_usual_texts(char* out, std::uint64_t latitude1, std::uint64_t longitude1,
                             std::uint64_t latitude2, std::uint64_t longitude2) {
    // A latitude's 7 characters and the blank after them.
    const auto latitude = [](std::uint64_t word) {
        return (word & 0x00FFFFFFFFFFFFFF) | (std::uint64_t{' '} << 56);
    };
    constexpr std::uint64_t blanks = 0x2020202020202020;
    store_word(out, latitude(latitude1));
    store_word(out + 8, longitude1);
    store_word(out + 16, blanks);
    store_word(out + 19, latitude(latitude2));
    store_word(out + 27, longitude2);
    return out + usual_fields_at;
}

// The fields of a usual result line from its column 35 on, and tail (all 8 bytes of
// result_line_tail's; the room behind the end takes them); returns the end. Inline, as
// put_usual_texts: a call a line would cost a batch more than the copy.
inline char* put_usual_fields(char* out, const UsualFields& fields, const char* tail,
                              std::size_t tail_size) {
    // The fields at the line's columns 35 to 74, then the tail as one word.
    std::memcpy(out, fields.bytes, sizeof fields.bytes);
    char* const end = out + sizeof fields.bytes;
    std::memcpy(end, tail, 8);
    return end + tail_size;
}

// The end of every result line, as standard output takes it now; returns its size. tail needs
// 8 bytes; those behind the end are zero, so that the tail moves as one word.
std::size_t result_line_tail(char* tail);

} // namespace tarvek
