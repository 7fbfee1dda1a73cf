// The build stops where long double cannot carry the extended chains of the distance and the
// course: the printed digits are defined by them.
#pragma once

#include <limits>

static_assert(std::numeric_limits<long double>::digits >= 64,
              "tarvek needs a long double with at least a 64-bit significand: the distance and "
              "course are rounded once from extended intermediates");
