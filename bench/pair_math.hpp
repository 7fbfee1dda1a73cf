// The arithmetic of evaluate_pair on values already read from their texts: what is left of a
// pair when reading, scanning, validating and formatting are taken away.
#pragma once

#include "coords/coords.hpp"
#include "geo/geo.hpp"

#include <cstdlib>
#include <cstring>

namespace tarvek::bench {

struct ParsedCoord {
    int degrees;
    double minutes;
    double seconds;
    double sign; // -1.0 south or west, 1.0 north or east
};

struct ParsedPair {
    ParsedCoord lat1, lon1, lat2, lon2;
};

// Reads one valid coordinate text of degree_digits + 5 characters, without any checks.
inline ParsedCoord parse_coord(const char* text, int degree_digits) {
    char field[4] = {};
    std::memcpy(field, text, static_cast<std::size_t>(degree_digits));
    const int degrees = std::atoi(field);
    const int minutes = (text[degree_digits] - '0') * 10 + (text[degree_digits + 1] - '0');
    const int seconds = (text[degree_digits + 2] - '0') * 10 + (text[degree_digits + 3] - '0');
    const char hemisphere = text[degree_digits + 4];
    return {degrees, static_cast<double>(minutes), static_cast<double>(seconds),
            hemisphere == 'S' || hemisphere == 'W' ? -1.0 : 1.0};
}

inline double coord_radians(const ParsedCoord& c) {
    return decimal_degrees(c.degrees, c.minutes, c.seconds) / degrees_per_radian * c.sign;
}

// Decimal degrees, radians, course, distance and units, as evaluate_pair computes them.
inline PairResult pair_math(const ParsedPair& p) {
    const double lat1 = coord_radians(p.lat1);
    const double lon1 = coord_radians(p.lon1);
    const double lat2 = coord_radians(p.lat2);
    const double lon2 = coord_radians(p.lon2);
    PairResult result{};
    result.course = initial_course(lat1, lon1, lat2, lon2);
    result.miles = great_circle_miles(lat1, lon1, lat2, lon2);
    result.nautical_miles = result.miles * nautical_miles_per_mile;
    result.kilometres = result.miles / miles_per_kilometre;
    return result;
}

} // namespace tarvek::bench
