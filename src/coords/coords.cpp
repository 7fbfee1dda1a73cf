#include "coords/coords.hpp"

#include "base/words.hpp"
#include "coords/fold.hpp"
#include "coords/usual_words.hpp"

#include <array>
#include <cstdint>
#include <utility>

namespace tarvek {

namespace {

constexpr const char* invalid_coordinate_message = "Invalid coordinate";
constexpr const char* wrong_length_message = "Latitude must be 7 characters, longitude 8";
constexpr const char* invalid_hemisphere_message = "Invalid hemisphere";
constexpr const char* out_of_bounds_message = "Coordinate out of bounds";

constexpr double max_latitude_degrees = 90.0;
constexpr double max_longitude_degrees = 180.0;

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
static_assert(sizeof CoordTexts::latitude1 >= text_word_bytes &&
              sizeof CoordTexts::longitude1 >= text_word_bytes);
// Of the first n characters of text, the top bit of each that is no decimal digit, and maybe
// of some after it: 0 when all n are digits.
template <int n> std::uint64_t non_digit_flags(const char* text) {
    return non_digit_word_flags<n>(load_word(text));
}

// Whether the first n characters of text are decimal digits.
template <int n> bool starts_with_digits(const char* text) {
    return non_digit_flags<n>(text) == 0;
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
// One instance for each slot, so that every offset and length is a constant.
template <std::size_t index> int read_slot(CoordReading& reading) {
    constexpr int degree_digits = coord_slots[index].degree_digits;
    char* const text = slot_text(reading.texts, coord_slots[index]);
    constexpr int digit_count = degree_digits + 4;
    // Folding neither changes a digit nor makes one, so the digits may be checked first; once
    // they pass, the hemisphere letter is the only character of a good text left to fold.
    if (!starts_with_digits<digit_count>(text)) {
        fold_string(text);
        reading.error_message = invalid_coordinate_message;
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
    reading.fields[index] = {static_cast<std::int16_t>(values.degrees),
                             static_cast<double>(values.minutes),
                             static_cast<double>(values.seconds)};

    // Exactly one character behind the digits; the buffers hold at least one byte more.
    if (hemisphere == '\0' || text[digit_count + 1] != '\0') {
        fold_string(text + digit_count + 1);
        reading.error_message = wrong_length_message;
        return 0;
    }
    if ((hemisphere_kinds[static_cast<unsigned char>(hemisphere)] &
         (degree_digits == 2 ? latitude_letter : longitude_letter)) == 0) {
        reading.error_message = invalid_hemisphere_message;
        return 0;
    }
    return 1;
}

// The arc-seconds of the degree_digits + 4 digits at the start of a text.
template <int degree_digits> std::int32_t slot_seconds(const char* text) {
    return static_cast<std::int32_t>(word_arc_seconds<degree_digits>(load_word(text)));
}

// The value of a hemisphere byte of a usual text, folded as fold_char folds it: 1 for N or E,
// 2 for S or W, 0 for any other byte; by kind, latitude first. A table, not tests: the letters
// of a file are random. Only a lower-case letter folds into a hemisphere letter in ASCII; the
// accented letters that fold into one are left to read_slots.
constexpr std::array<std::array<unsigned char, 256>, 2> usual_hemispheres = [] {
    std::array<std::array<unsigned char, 256>, 2> values{};
    values[0]['N'] = values[0]['n'] = 1;
    values[0]['S'] = values[0]['s'] = 2;
    values[1]['E'] = values[1]['e'] = 1;
    values[1]['W'] = values[1]['w'] = 2;
    return values;
}();

double slot_degrees(const SlotFields& fields) {
    return decimal_degrees(fields.degrees, fields.minutes, fields.seconds);
}

} // namespace

void store_coord_texts(CoordTexts& texts, const char* lat1, const char* lon1, const char* lat2,
                       const char* lon2) {
    copy_cut(texts.latitude1, lat1, latitude_chars);
    copy_cut(texts.longitude1, lon1, longitude_chars);
    copy_cut(texts.latitude2, lat2, latitude_chars);
    copy_cut(texts.longitude2, lon2, longitude_chars);
}

double decimal_degrees(int degrees, double minutes, double seconds) {
    // Every term is an integer, so the sum of arc-seconds is exact and the one division rounds
    // once: 0000061E and 0000101E give the identical double.
    return (degrees * 3600.0 + minutes * 60.0 + seconds) / 3600.0;
}

namespace {

// The slots in table order, the first failure ending the reading.
template <std::size_t... index>
bool read_each_slot(CoordReading& reading, std::index_sequence<index...>) {
    return ((read_slot<index>(reading) != 0) && ...);
}

} // namespace

bool read_usual_texts(CoordTexts& texts, UsualCoords& coords) {
    // Every text is its full width, so the length check passes. No test here depends on the
    // random letters and digits of a good line: flags and values are combined without branches.
    const std::uint64_t non_digits =
        non_digit_flags<6>(texts.latitude1) | non_digit_flags<7>(texts.longitude1) |
        non_digit_flags<6>(texts.latitude2) | non_digit_flags<7>(texts.longitude2);
    const unsigned h0 = usual_hemispheres[0][static_cast<unsigned char>(texts.latitude1[6])];
    const unsigned h1 = usual_hemispheres[1][static_cast<unsigned char>(texts.longitude1[7])];
    const unsigned h2 = usual_hemispheres[0][static_cast<unsigned char>(texts.latitude2[6])];
    const unsigned h3 = usual_hemispheres[1][static_cast<unsigned char>(texts.longitude2[7])];
    coords.seconds = {slot_seconds<2>(texts.latitude1), slot_seconds<3>(texts.longitude1),
                      slot_seconds<2>(texts.latitude2), slot_seconds<3>(texts.longitude2)};
    // The bounds of the degrees in arc-seconds: a sum of arc-seconds divided by 3600 is at
    // most 90 (180) exactly when the sum is at most 324000 (648000).
    constexpr std::int32_t latitude_seconds = 90 * 3600;
    constexpr std::int32_t longitude_seconds = 180 * 3600;
    const auto one = [](bool test) { return static_cast<unsigned>(test); };
    const unsigned in_bounds =
        one(coords.seconds[0] <= latitude_seconds) & one(coords.seconds[2] <= latitude_seconds) &
        one(coords.seconds[1] <= longitude_seconds) & one(coords.seconds[3] <= longitude_seconds);
    const unsigned letters_good = one(h0 != 0) & one(h1 != 0) & one(h2 != 0) & one(h3 != 0);
    if ((one(non_digits == 0) & letters_good & in_bounds) == 0) {
        return false;
    }
    constexpr char letters[2][3] = {{'\0', 'N', 'S'}, {'\0', 'E', 'W'}};
    texts.latitude1[6] = letters[0][h0];
    texts.longitude1[7] = letters[1][h1];
    texts.latitude2[6] = letters[0][h2];
    texts.longitude2[7] = letters[1][h3];
    coords.negative = {h0 == 2, h1 == 2, h2 == 2, h3 == 2};
    return true;
}

int read_slots(CoordReading& reading) {
    if (!read_each_slot(reading, std::make_index_sequence<coord_slots.size()>())) {
        return 0;
    }
    const double lat1 = slot_degrees(reading.fields[0]);
    const double lon1 = slot_degrees(reading.fields[1]);
    const double lat2 = slot_degrees(reading.fields[2]);
    const double lon2 = slot_degrees(reading.fields[3]);

    // Bounds in this order: latitude 1, latitude 2, longitude 1, longitude 2.
    const bool in_bounds = lat1 >= 0.0 && lat1 <= max_latitude_degrees && lat2 >= 0.0 &&
                           lat2 <= max_latitude_degrees && lon1 >= 0.0 &&
                           lon1 <= max_longitude_degrees && lon2 >= 0.0 &&
                           lon2 <= max_longitude_degrees;
    if (!in_bounds) {
        reading.error_message = out_of_bounds_message;
        return 0;
    }

    const CoordTexts& t = reading.texts;
    reading.point_pair = {
        signed_radians(lat1, t.latitude1[6] == 'S'), signed_radians(lon1, t.longitude1[7] == 'W'),
        signed_radians(lat2, t.latitude2[6] == 'S'), signed_radians(lon2, t.longitude2[7] == 'W')};
    return 1;
}

} // namespace tarvek
