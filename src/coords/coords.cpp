#include "coords/coords.hpp"

#include "base/words.hpp"
#include "coords/fold.hpp"

#include <array>
#include <cstdint>
#include <utility>

namespace tarvek {

TARVEK_PER_THREAD char latitude1_text[8];
TARVEK_PER_THREAD char longitude1_text[10];
TARVEK_PER_THREAD char latitude2_text[8];
TARVEK_PER_THREAD char longitude2_text[10];

TARVEK_PER_THREAD PointPair point_pair;

TARVEK_PER_THREAD const char* error_message = nullptr;

namespace {

constexpr const char* invalid_coordinate_message = "Invalid coordinate";
constexpr const char* wrong_length_message = "Latitude must be 7 characters, longitude 8";
constexpr const char* invalid_hemisphere_message = "Invalid hemisphere";
constexpr const char* out_of_bounds_message = "Coordinate out of bounds";

constexpr double max_latitude_degrees = 90.0;
constexpr double max_longitude_degrees = 180.0;

// What each slot keeps of its text until all four are read.
TARVEK_PER_THREAD std::int16_t lat1_degrees, lon1_degrees, lat2_degrees, lon2_degrees;
TARVEK_PER_THREAD double lat1_minutes, lon1_minutes, lat2_minutes, lon2_minutes;
TARVEK_PER_THREAD double lat1_seconds, lon1_seconds, lat2_seconds, lon2_seconds;

// One slot of the reading: its text and where its values go.
struct CoordSlot {
    char* text;
    std::int16_t* degrees;
    double* minutes;
    double* seconds;
};

// The record of slot index (latitude 1, longitude 1, latitude 2, longitude 2) over this thread's
// storage. The reading builds it where it is used, so that every pointer in it is known at
// compile time (an offset from the thread's own storage).
template <std::size_t index> CoordSlot slot_record() {
    if constexpr (index == 0) {
        return {latitude1_text, &lat1_degrees, &lat1_minutes, &lat1_seconds};
    } else if constexpr (index == 1) {
        return {longitude1_text, &lon1_degrees, &lon1_minutes, &lon1_seconds};
    } else if constexpr (index == 2) {
        return {latitude2_text, &lat2_degrees, &lat2_minutes, &lat2_seconds};
    } else {
        static_assert(index == 3);
        return {longitude2_text, &lon2_degrees, &lon2_minutes, &lon2_seconds};
    }
}

void copy_cut(char* buffer, const char* text, std::size_t max) {
    for (std::size_t i = 0; i < max; ++i) {
        buffer[i] = text[i];
        if (text[i] == '\0') {
            return;
        }
    }
}

// The hemisphere letters by kind, looked up in one step: the letters of a file are random, so
// a test of each letter in turn would guess wrong half the time.
constexpr unsigned char latitude_letter = 1;
constexpr unsigned char longitude_letter = 2;
constexpr std::array<unsigned char, 256> hemisphere_kinds = [] {
    std::array<unsigned char, 256> kinds{};
    kinds['N'] = kinds['S'] = latitude_letter;
    kinds['E'] = kinds['W'] = longitude_letter;
    return kinds;
}();

// Every coordinate text buffer holds at least 8 bytes, so a text's first 8 bytes can be read as
// one word whatever its length.
constexpr std::size_t text_word_bytes = 8;
static_assert(sizeof latitude1_text >= text_word_bytes &&
              sizeof longitude1_text >= text_word_bytes);
// Whether the first n characters of text are decimal digits.
template <int n> bool starts_with_digits(const char* text) {
    // A byte's top bit is set in the word itself from 0x80, in word + 0x46 above '9' and in
    // word - 0x30 below '0'. Carries and borrows only run upwards, from a byte already flagged,
    // so the lowest byte that is no digit is always flagged.
    const std::uint64_t word = load_word(text);
    const std::uint64_t flags =
        (word | (word + 0x4646464646464646) | (word - 0x3030303030303030)) & byte_high_bits;
    return (flags & ((std::uint64_t{1} << (8 * n)) - 1)) == 0;
}

struct SlotValues {
    int degrees;
    int minutes;
    int seconds;
};

// Degrees, minutes and seconds of a text whose first degree_digits + 4 characters are digits.
template <int degree_digits> SlotValues slot_values(const char* text) {
    // Byte k of pairs is 10 * digit k + digit k + 1: no byte of a digit ever carries, and what
    // lies behind the digits only disturbs the bytes above them.
    const std::uint64_t digits = load_word(text) - 0x3030303030303030;
    const std::uint64_t pairs = digits * 10 + (digits >> 8);
    constexpr int first_pair = degree_digits - 2; // the last two degree digits
    const auto pair_at = [pairs](int byte) {
        return static_cast<int>((pairs >> (8 * byte)) & 0xFF);
    };
    const int hundreds = degree_digits == 3 ? static_cast<int>(digits & 0xFF) * 100 : 0;
    return {hundreds + pair_at(first_pair), pair_at(first_pair + 2), pair_at(first_pair + 4)};
}

// Reads one slot: fold, check, take its values. Returns 0 with error_message set.
// One instance for each slot, so that every pointer and length is a constant.
template <std::size_t index> int read_slot() {
    const CoordSlot slot = slot_record<index>();
    constexpr int degree_digits = index % 2 == 0 ? 2 : 3;
    char* const text = slot.text;
    constexpr int digit_count = degree_digits + 4;
    // Folding neither changes a digit nor makes one, so the digits may be checked first; once
    // they pass, the hemisphere letter is the only character of a good text left to fold.
    if (!starts_with_digits<digit_count>(text)) {
        fold_string(text);
        error_message = invalid_coordinate_message;
        return 0;
    }
    const char hemisphere =
        static_cast<char>(fold_char(static_cast<unsigned char>(text[digit_count])));
    // Written only when folding changes it: a store into the middle of the text would delay
    // the word-wide reads of it that follow.
    if (hemisphere != text[digit_count]) {
        text[digit_count] = hemisphere;
    }
    const SlotValues values = slot_values<degree_digits>(text);
    *slot.degrees = static_cast<std::int16_t>(values.degrees);
    *slot.minutes = values.minutes;
    *slot.seconds = values.seconds;

    // Exactly one character behind the digits; the buffers hold at least one byte more.
    if (hemisphere == '\0' || text[digit_count + 1] != '\0') {
        fold_string(text + digit_count + 1);
        error_message = wrong_length_message;
        return 0;
    }
    if ((hemisphere_kinds[static_cast<unsigned char>(hemisphere)] &
         (degree_digits == 2 ? latitude_letter : longitude_letter)) == 0) {
        error_message = invalid_hemisphere_message;
        return 0;
    }
    return 1;
}

double slot_degrees(const CoordSlot& slot) {
    return decimal_degrees(*slot.degrees, *slot.minutes, *slot.seconds);
}

} // namespace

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

namespace {

// The slots in table order, the first failure ending the reading.
template <std::size_t... index> bool read_each_slot(std::index_sequence<index...>) {
    return ((read_slot<index>() != 0) && ...);
}

} // namespace

int read_slots() {
    if (!read_each_slot(std::make_index_sequence<4>())) {
        return 0;
    }
    const double lat1 = slot_degrees(slot_record<0>());
    const double lon1 = slot_degrees(slot_record<1>());
    const double lat2 = slot_degrees(slot_record<2>());
    const double lon2 = slot_degrees(slot_record<3>());

    // Bounds in this order: latitude 1, latitude 2, longitude 1, longitude 2.
    const bool in_bounds = lat1 >= 0.0 && lat1 <= max_latitude_degrees && lat2 >= 0.0 &&
                           lat2 <= max_latitude_degrees && lon1 >= 0.0 &&
                           lon1 <= max_longitude_degrees && lon2 >= 0.0 &&
                           lon2 <= max_longitude_degrees;
    if (!in_bounds) {
        error_message = out_of_bounds_message;
        return 0;
    }

    point_pair.lat1 = signed_radians(lat1, latitude1_text[6] == 'S');
    point_pair.lon1 = signed_radians(lon1, longitude1_text[7] == 'W');
    point_pair.lat2 = signed_radians(lat2, latitude2_text[6] == 'S');
    point_pair.lon2 = signed_radians(lon2, longitude2_text[7] == 'W');
    return 1;
}

} // namespace tarvek
