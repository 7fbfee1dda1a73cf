#include "coords/coords.hpp"

#include "coords/fold.hpp"

#include <cstring>

namespace tarvek {

char latitude1_text[8];
char longitude1_text[10];
char latitude2_text[8];
char longitude2_text[10];

PointPair point_pair;

const char* error_message = nullptr;

namespace {

constexpr const char* invalid_coordinate_message = "Invalid coordinate";
constexpr const char* wrong_length_message = "Latitude must be 7 characters, longitude 8";
constexpr const char* invalid_hemisphere_message = "Invalid hemisphere";
constexpr const char* out_of_bounds_message = "Coordinate out of bounds";

constexpr double max_latitude_degrees = 90.0;
constexpr double max_longitude_degrees = 180.0;

// Per-slot fields: only copied digits are ever written, so the last byte stays zero.
char lat1_degree_field[3], lat1_minute_field[3], lat1_second_field[3];
char lon1_degree_field[4], lon1_minute_field[3], lon1_second_field[3];
char lat2_degree_field[3], lat2_minute_field[3], lat2_second_field[3];
char lon2_degree_field[4], lon2_minute_field[3], lon2_second_field[3];
std::int16_t lat1_degrees, lon1_degrees, lat2_degrees, lon2_degrees;
double lat1_minutes, lon1_minutes, lat2_minutes, lon2_minutes;
double lat1_seconds, lon1_seconds, lat2_seconds, lon2_seconds;

void copy_cut(char* buffer, const char* text, std::size_t max) {
    for (std::size_t i = 0; i < max; ++i) {
        buffer[i] = text[i];
        if (text[i] == '\0') {
            return;
        }
    }
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Decimal conversion of a field of digits (all digits, checked before).
int field_value(const char* field) {
    int value = 0;
    for (; *field != '\0'; ++field) {
        value = value * 10 + (*field - '0');
    }
    return value;
}

// Steps 1 to 8 of one slot: fold, check, split into fields. Returns 0 with error_message set.
int read_slot(const CoordSlot& slot) {
    fold_string(slot.text);
    const int digit_count = slot.degree_digits + 4;
    for (int i = 0; i < digit_count; ++i) {
        if (!is_digit(slot.text[i])) {
            error_message = invalid_coordinate_message;
            return 0;
        }
    }
    const auto degree_len = static_cast<std::size_t>(slot.degree_digits);
    std::memcpy(slot.degree_field, slot.text, degree_len);
    *slot.degrees = static_cast<std::int16_t>(field_value(slot.degree_field));
    std::memcpy(slot.minute_field, slot.text + degree_len, 2);
    *slot.minutes = field_value(slot.minute_field);
    std::memcpy(slot.second_field, slot.text + degree_len + 2, 2);
    *slot.seconds = field_value(slot.second_field);
    const char hemisphere = slot.text[digit_count];

    if (std::strlen(slot.text) != static_cast<std::size_t>(digit_count + 1)) {
        error_message = wrong_length_message;
        return 0;
    }
    const bool latitude = slot.degree_digits == 2;
    const bool hemisphere_ok = latitude ? (hemisphere == 'N' || hemisphere == 'S')
                                        : (hemisphere == 'E' || hemisphere == 'W');
    if (!hemisphere_ok) {
        error_message = invalid_hemisphere_message;
        return 0;
    }
    return 1;
}

double slot_degrees(const CoordSlot& slot) {
    return decimal_degrees(*slot.degrees, *slot.minutes, *slot.seconds);
}

} // namespace

const std::array<CoordSlot, 4> coord_slots{{
    {latitude1_text, 2, lat1_degree_field, lat1_minute_field, lat1_second_field, &lat1_degrees,
     &lat1_minutes, &lat1_seconds},
    {longitude1_text, 3, lon1_degree_field, lon1_minute_field, lon1_second_field, &lon1_degrees,
     &lon1_minutes, &lon1_seconds},
    {latitude2_text, 2, lat2_degree_field, lat2_minute_field, lat2_second_field, &lat2_degrees,
     &lat2_minutes, &lat2_seconds},
    {longitude2_text, 3, lon2_degree_field, lon2_minute_field, lon2_second_field, &lon2_degrees,
     &lon2_minutes, &lon2_seconds},
}};

void store_coord_texts(const char* lat1, const char* lon1, const char* lat2, const char* lon2) {
    copy_cut(latitude1_text, lat1, latitude_chars);
    copy_cut(longitude1_text, lon1, longitude_chars);
    copy_cut(latitude2_text, lat2, latitude_chars);
    copy_cut(longitude2_text, lon2, longitude_chars);
}

double decimal_degrees(int degrees, double minutes, double seconds) {
    // Every term is an integer, so the sum of arc-seconds is exact and the one division rounds
    // once: 0000061E and 0000101E give the identical double.
    return (degrees * 3600.0 + minutes * 60.0 + seconds) / 3600.0;
}

int read_slots() {
    for (const CoordSlot& slot : coord_slots) {
        if (read_slot(slot) == 0) {
            return 0;
        }
    }
    const double lat1 = slot_degrees(coord_slots[0]);
    const double lon1 = slot_degrees(coord_slots[1]);
    const double lat2 = slot_degrees(coord_slots[2]);
    const double lon2 = slot_degrees(coord_slots[3]);

    // Bounds in this order: latitude 1, latitude 2, longitude 1, longitude 2.
    const bool in_bounds = lat1 >= 0.0 && lat1 <= max_latitude_degrees && lat2 >= 0.0 &&
                           lat2 <= max_latitude_degrees && lon1 >= 0.0 &&
                           lon1 <= max_longitude_degrees && lon2 >= 0.0 &&
                           lon2 <= max_longitude_degrees;
    if (!in_bounds) {
        error_message = out_of_bounds_message;
        return 0;
    }

    point_pair.lat1 = lat1 / degrees_per_radian;
    point_pair.lon1 = lon1 / degrees_per_radian;
    point_pair.lat2 = lat2 / degrees_per_radian;
    point_pair.lon2 = lon2 / degrees_per_radian;
    if (latitude1_text[6] == 'S') {
        point_pair.lat1 *= -1.0;
    }
    if (latitude2_text[6] == 'S') {
        point_pair.lat2 *= -1.0;
    }
    if (longitude1_text[7] == 'W') {
        point_pair.lon1 *= -1.0;
    }
    if (longitude2_text[7] == 'W') {
        point_pair.lon2 *= -1.0;
    }
    return 1;
}

} // namespace tarvek
