// Coordinate reading: the four coordinate texts of one pair turned into signed radians.
#pragma once

#include "geo/point_pair.hpp"

#include <array>
#include <cstddef>
#include <cstdint>

namespace tarvek {

// Longest texts: DDMMSSH for a latitude, DDDMMSSH for a longitude.
constexpr std::size_t latitude_chars = 7;
constexpr std::size_t longitude_chars = 8;

// The coordinate text buffers of one pair, zero-filled: the scan or the command line fills
// them, the reading folds them in place, the result line prints them.
struct CoordTexts {
    char latitude1[8];
    char longitude1[10];
    char latitude2[8];
    char longitude2[10];
};

// Copies four texts into texts, each cut to its longest length; the buffer's zero byte behind
// that length keeps a cut text terminated.
void store_coord_texts(CoordTexts& texts, const char* lat1, const char* lon1, const char* lat2,
                       const char* lon2);

// One slot of the reading and the scan: where its text is, whether it is a latitude (2 degree
// digits) or a longitude (3), and its longest text.
struct CoordSlot {
    std::size_t text_offset; // in CoordTexts
    int degree_digits;
    std::size_t text_chars;
};

// The slots in the order they are scanned and read: latitude 1, longitude 1, latitude 2,
// longitude 2.
constexpr std::array<CoordSlot, 4> coord_slots{{
    {offsetof(CoordTexts, latitude1), 2, latitude_chars},
    {offsetof(CoordTexts, longitude1), 3, longitude_chars},
    {offsetof(CoordTexts, latitude2), 2, latitude_chars},
    {offsetof(CoordTexts, longitude2), 3, longitude_chars},
}};

// The text buffer of slot in texts.
inline char* slot_text(CoordTexts& texts, const CoordSlot& slot) {
    return reinterpret_cast<char*>(&texts) + slot.text_offset;
}

// What a slot keeps of its text until all four are read.
struct SlotFields {
    std::int16_t degrees;
    double minutes;
    double seconds;
};

// The state of one reading, owned by whoever reads a pair: its texts, what each slot took from
// its text, and the point pair or the message it gave.
struct CoordReading {
    CoordTexts texts{};
    std::array<SlotFields, 4> fields{};  // in slot order
    PointPair point_pair{};              // after a successful reading
    const char* error_message = nullptr; // after a failed one; a constant text
};

// Reads the four coordinate texts of reading, in slot order. Returns 1 with point_pair
// filled, or 0 with error_message set; the texts are left folded either way.
int read_slots(CoordReading& reading);

// The coordinates of a line of the usual layout, as read_usual_texts takes them: each in
// arc-seconds, and whether it is south or west, in slot order.
struct UsualCoords {
    std::array<std::int32_t, 4> seconds;
    std::array<bool, 4> negative;
};

// Reads texts that each hold exactly their longest text (a line of the usual layout) where
// read_slots would succeed: fills coords, folds the hemisphere letters as read_slots folds
// them and returns true. Returns false, the texts untouched, wherever read_slots would fail
// or might: it then tells which message.
bool read_usual_texts(CoordTexts& texts, UsualCoords& coords);

// The radians of a coordinate in arc-seconds, the very double read_slots gives: the sum of
// arc-seconds decimal_degrees forms is exact, and its one division is this one.
inline double usual_radians(std::int32_t seconds, bool negative);

// The decimal degrees of one coordinate, rounded once from the exact value, so that every
// spelling of one angle gives the same double.
double decimal_degrees(int degrees, double minutes, double seconds);

// The radians of a coordinate's decimal degrees, negative south and west.
inline double signed_radians(double degrees, bool south_or_west) {
    // Multiplying by 1.0 changes no value, so the sign is taken from a table without a branch.
    constexpr double signs[2] = {1.0, -1.0};
    return degrees / degrees_per_radian * signs[south_or_west];
}

// The radians of a coordinate of seconds arc-seconds and sign (1.0, or -1.0 south and west),
// as signed_radians forms them from decimal degrees: for a double, and for a vector of them.
template <typename Doubles>
[[gnu::always_inline]] inline Doubles arc_seconds_radians(Doubles seconds, Doubles sign) {
    return seconds / 3600.0 / degrees_per_radian * sign;
}

inline double usual_radians(std::int32_t seconds, bool negative) {
    constexpr double signs[2] = {1.0, -1.0};
    return arc_seconds_radians(static_cast<double>(seconds), signs[negative]);
}

} // namespace tarvek
