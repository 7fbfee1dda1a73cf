// The result line of one pair: its four texts, the distance in three units and the course.
#pragma once

#include "coords/coords.hpp"
#include "decimal/fixed_decimal.hpp"
#include "geo/geo.hpp"

#include <cstddef>

namespace tarvek {

// Room for any result line: the four text buffers, the blanks between the fields, four numbers
// of any width, the degree sign as UTF-8 and the newline.
constexpr std::size_t result_line_bytes = sizeof(CoordTexts) + 16 + 4 * fixed1_max_chars + 4;

// Formats the result line of texts and result into out, as standard output shows it, without
// a terminating zero; returns the end. out needs result_line_bytes of room.
char* format_result_line(char* out, const CoordTexts& texts, const PairResult& result);

} // namespace tarvek
