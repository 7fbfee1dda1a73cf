// Coordinate reading: the four coordinate texts of one pair turned into signed radians.
#pragma once

#include <cstddef>

#include "base/per_thread.hpp"

namespace tarvek {

// Longest texts: DDMMSSH for a latitude, DDDMMSSH for a longitude.
constexpr std::size_t latitude_chars = 7;
constexpr std::size_t longitude_chars = 8;

// Deliberately not 180/pi: with this value 90 degrees lands about 1.9e-10 short of pi/2, so
// no colatitude is ever exactly 0 or pi and the course formula never divides by zero.
constexpr double degrees_per_radian = 57.29577952;

// The coordinate text buffers, zero-filled and alive for the whole run. The modes fill them,
// the reading folds them in place, the result line prints them.
extern TARVEK_PER_THREAD char latitude1_text[8];
extern TARVEK_PER_THREAD char longitude1_text[10];
extern TARVEK_PER_THREAD char latitude2_text[8];
extern TARVEK_PER_THREAD char longitude2_text[10];

// Copies four texts into the coordinate text buffers, each cut to its longest length; the
// buffer's zero byte behind that length keeps a cut text terminated.
void store_coord_texts(const char* lat1, const char* lon1, const char* lat2, const char* lon2);

// A successful reading: radians, north and east positive.
struct PointPair {
    double lat1;
    double lon1;
    double lat2;
    double lon2;
};

// The point pair of the last successful reading.
extern TARVEK_PER_THREAD PointPair point_pair;

// The message of the last failed evaluation; points at a constant text.
extern TARVEK_PER_THREAD const char* error_message;

// Reads the four coordinate texts, in slot order. Returns 1 with point_pair filled,
// or 0 with error_message set; the texts are left folded either way.
int read_slots();

// The decimal degrees of one coordinate, rounded once from the exact value, so that every
// spelling of one angle gives the same double.
double decimal_degrees(int degrees, double minutes, double seconds);

// The radians of a coordinate's decimal degrees, negative south and west.
inline double signed_radians(double degrees, bool south_or_west) {
    // Multiplying by 1.0 changes no value, so the sign is taken from a table without a branch.
    constexpr double signs[2] = {1.0, -1.0};
    return degrees / degrees_per_radian * signs[south_or_west];
}

} // namespace tarvek
