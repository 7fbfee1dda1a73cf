// The extended precision that the distance and course chains are carried in.
#pragma once

#include <limits>

static_assert(std::numeric_limits<long double>::digits >= 64,
              "tarvek needs a long double with at least a 64-bit significand: the distance and "
              "course are rounded once from extended intermediates");
