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
    bool south_or_west;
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
            hemisphere == 'S' || hemisphere == 'W'};
}

inline double coord_radians(const ParsedCoord& c) {
    return signed_radians(decimal_degrees(c.degrees, c.minutes, c.seconds), c.south_or_west);
}

struct PairRadians {
    double lat1, lon1, lat2, lon2;
};

inline PairRadians pair_radians(const ParsedPair& p) {
    return {coord_radians(p.lat1), coord_radians(p.lon1), coord_radians(p.lat2),
            coord_radians(p.lon2)};
}

// Decimal degrees, radians, course, distance and units, as evaluate_pair computes them: the
// fast solution, or the extended one where it declines (fast tells which).
inline PairResult pair_math(const ParsedPair& p, bool& fast) {
    const PairRadians r = pair_radians(p);
    PairResult result{};
    fast = solve_pair(r.lat1, r.lon1, r.lat2, r.lon2, result) == Solved::fast;
    return result;
}

// The same with every pair the extended way, as before the fast solution.
inline PairResult pair_math_extended(const ParsedPair& p) {
    const PairRadians r = pair_radians(p);
    PairResult result{};
    solve_extended(r.lat1, r.lon1, r.lat2, r.lon2, result);
    return result;
}

} // namespace tarvek::bench
