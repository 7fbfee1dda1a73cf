// The grammar of the four coordinate texts of a pair in its plainest form, the model the
// reading is tested against: a latitude is two digits of degrees, two of minutes, two of
// seconds and N or S; a longitude three digits of degrees, then the same and E or W; minutes
// and seconds at face value; a latitude from 0 to 90 degrees, a longitude from 0 to 180. The
// first slot that fails, in the order latitude 1, longitude 1, latitude 2, longitude 2, gives
// the message: a digit missing, then a wrong length, then a wrong hemisphere letter; only when
// all four pass are the bounds tested.
#pragma once

#include <cstddef>
#include <string>

namespace test_support {

// What the model says of four texts: a message, or the four angles in radians.
struct ModelReading {
    const char* message = nullptr; // nullptr: the texts are read
    double angles[4] = {};         // latitude 1, longitude 1, latitude 2, longitude 2
};

// The hemisphere letter a byte folds to, or 0: a letter of either case, and the three accented
// e's of code page 437, which fold to E.
inline char model_hemisphere(unsigned char c) {
    switch (c) {
    case 'N':
    case 'n':
        return 'N';
    case 'S':
    case 's':
        return 'S';
    case 'E':
    case 'e':
    case 0x88:
    case 0x89:
    case 0x8A:
        return 'E';
    case 'W':
    case 'w':
        return 'W';
    default:
        return 0;
    }
}

// The model's reading of four texts as the program stores them: each up to its first zero
// byte and cut to its longest length, 7 characters for a latitude and 8 for a longitude.
inline ModelReading model_reading(const std::string (&texts)[4]) {
    ModelReading model;
    int degrees[4] = {};
    int minutes[4] = {};
    int seconds[4] = {};
    bool negative[4] = {};
    for (int slot = 0; slot < 4; ++slot) {
        const bool latitude = slot % 2 == 0;
        const std::size_t degree_digits = latitude ? 2 : 3;
        std::string text = texts[slot].substr(0, texts[slot].find('\0'));
        text = text.substr(0, degree_digits + 5);
        for (std::size_t i = 0; i < degree_digits + 4; ++i) {
            if (i >= text.size() || text[i] < '0' || text[i] > '9') {
                model.message = "Invalid coordinate";
                return model;
            }
        }
        if (text.size() != degree_digits + 5) {
            model.message = "Latitude must be 7 characters, longitude 8";
            return model;
        }
        const char hemisphere = model_hemisphere(static_cast<unsigned char>(text.back()));
        const bool fits = latitude ? hemisphere == 'N' || hemisphere == 'S'
                                   : hemisphere == 'E' || hemisphere == 'W';
        if (!fits) {
            model.message = "Invalid hemisphere";
            return model;
        }
        degrees[slot] = std::stoi(text.substr(0, degree_digits));
        minutes[slot] = std::stoi(text.substr(degree_digits, 2));
        seconds[slot] = std::stoi(text.substr(degree_digits + 2, 2));
        negative[slot] = hemisphere == 'S' || hemisphere == 'W';
    }
    for (int slot = 0; slot < 4; ++slot) {
        // Arc-seconds, exactly; a coordinate is in bounds when they are.
        const int arc_seconds = degrees[slot] * 3600 + minutes[slot] * 60 + seconds[slot];
        if (arc_seconds > (slot % 2 == 0 ? 90 : 180) * 3600) {
            model.message = "Coordinate out of bounds";
            return model;
        }
        const double radians = arc_seconds / 3600.0 / 57.29577952;
        model.angles[slot] = negative[slot] ? -radians : radians;
    }
    return model;
}

} // namespace test_support
