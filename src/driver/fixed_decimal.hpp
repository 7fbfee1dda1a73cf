// Fixed-point text with one decimal, as printf's "%*.1f" writes a double.
#pragma once

#include <cstddef>

namespace tarvek {

// The longest text put_fixed1 can write for any double: the 309 integer digits of the
// largest finite value, a sign, the point and the decimal. A wider field is padded to width.
constexpr std::size_t fixed1_max_chars = 312;

// Writes value as std::snprintf with "%*.1f" and width writes it: rounded once from the exact
// binary value, ties to even, negative zero as "-0.0", padded on the left with blanks to width
// and wider when it must be. No terminating zero; returns the end. The room needed is the
// larger of width and fixed1_max_chars.
char* put_fixed1(char* out, double value, int width);

} // namespace tarvek
