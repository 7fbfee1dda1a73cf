// The result line of one pair: its four texts, the distance in three units and the course.
#pragma once

#include "coords/coords.hpp"
#include "decimal/fixed_decimal.hpp"
#include "geo/geo.hpp"

#include <cstddef>
#include <cstdint>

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

// The result line of texts, each exactly its longest length, with fields; returns the end.
// tail is result_line_tail's, all 8 bytes of it; the room behind the end takes them.
char* put_usual_result_line(char* out, const CoordTexts& texts, const UsualFields& fields,
                            const char* tail, std::size_t tail_size);

// The end of every result line, as standard output takes it now; returns its size. tail needs
// 8 bytes; those behind the end are zero, so that the tail moves as one word.
std::size_t result_line_tail(char* tail);

} // namespace tarvek
