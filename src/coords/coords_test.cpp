#include "coords/coords.hpp"

#include "support/coord_model.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

namespace tarvek {
namespace {

struct ErrorCase {
    const char* texts[4];
    const char* message;
};

TEST(ReadSlots, ReportsTheFirstFailureInSlotOrder) {
    const ErrorCase cases[] = {
        {{"302513", "0180655E", "321255N", "0153155E"},
         "Latitude must be 7 characters, longitude 8"},
        {{"30251N", "0180655E", "321255N", "0153155E"}, "Invalid coordinate"},
        {{"N", "0180655E", "321255N", "0153155E"}, "Invalid coordinate"},
        {{"", "0180655E", "321255N", "0153155E"}, "Invalid coordinate"},
        {{"3O2513N", "0180655E", "321255N", "0153155E"}, "Invalid coordinate"},
        {{"3025130", "N", "321255N", "0153155E"}, "Invalid hemisphere"},
        {{"302513E", "0180655E", "321255N", "0153155E"}, "Invalid hemisphere"},
        {{"302513N", "0180655N", "321255N", "0153155E"}, "Invalid hemisphere"},
        {{"905959N", "0180655E", "321255N", "0153155E"}, "Coordinate out of bounds"},
        {{"302513N", "1800001E", "321255N", "0153155E"}, "Coordinate out of bounds"},
        {{"302513N", "0180655E", "321255N", "1805959W"}, "Coordinate out of bounds"},
        // Longitude 1 fails first; the bad texts after it are never examined.
        {{"302513N", "0180655", "X", "Y"}, "Latitude must be 7 characters, longitude 8"},
        // Every digit check runs before any bounds test.
        {{"995959N", "0180655E", "321255N", "01531E"}, "Invalid coordinate"},
    };
    for (const ErrorCase& c : cases) {
        CoordReading reading;
        store_coord_texts(reading.texts, c.texts[0], c.texts[1], c.texts[2], c.texts[3]);
        EXPECT_EQ(read_slots(reading), 0) << c.texts[0] << " " << c.texts[1];
        ASSERT_NE(reading.error_message, nullptr);
        EXPECT_STREQ(reading.error_message, c.message) << c.texts[0] << " " << c.texts[1];
    }
}

// Reads four texts and compares the outcome with the model's: the same message, or the very
// same four doubles.
void expect_as_model(const std::string (&texts)[4]) {
    const test_support::ModelReading model = test_support::model_reading(texts);
    CoordReading reading;
    store_coord_texts(reading.texts, texts[0].c_str(), texts[1].c_str(), texts[2].c_str(),
                      texts[3].c_str());
    const int read = read_slots(reading);
    const std::string shown =
        "[" + texts[0] + "] [" + texts[1] + "] [" + texts[2] + "] [" + texts[3] + "]";
    if (model.message != nullptr) {
        EXPECT_EQ(read, 0) << shown;
        EXPECT_STREQ(reading.error_message, model.message) << shown;
        return;
    }
    ASSERT_EQ(read, 1) << shown << ": " << reading.error_message;
    const double got[4] = {reading.point_pair.lat1, reading.point_pair.lon1,
                           reading.point_pair.lat2, reading.point_pair.lon2};
    for (int slot = 0; slot < 4; ++slot) {
        EXPECT_EQ(std::memcmp(&got[slot], &model.angles[slot], sizeof(double)), 0)
            << shown << ": slot " << slot << " " << got[slot] << " against " << model.angles[slot];
    }
}

// Every byte that is not a digit, in every digit place of every slot of the usage example.
TEST(ReadSlots, EveryOtherByteInAnyDigitPlaceIsAnInvalidCoordinate) {
    const std::string example[4] = {"302513N", "0180655E", "321255N", "0153155E"};
    for (int slot = 0; slot < 4; ++slot) {
        const std::size_t digit_places = slot % 2 == 0 ? 6 : 7;
        for (std::size_t place = 0; place < digit_places; ++place) {
            for (int byte = 0; byte < 256; ++byte) {
                if (byte >= '0' && byte <= '9') {
                    continue;
                }
                std::string texts[4] = {example[0], example[1], example[2], example[3]};
                texts[slot][place] = static_cast<char>(byte);
                ASSERT_STREQ(test_support::model_reading(texts).message, "Invalid coordinate");
                expect_as_model(texts);
            }
        }
    }
}

// Texts of every length from the bytes that matter to the grammar: digits, the hemisphere
// letters in both cases, an accented e, other letters and punctuation; and the values at the
// bounds and just past them.
TEST(ReadSlots, AgreesWithTheModelOnGeneratedTexts) {
    std::mt19937_64 random(2021);
    const std::string alphabet = "0123456789NSEWnsew\x8a\x82O:/ ";
    const auto digits = [&random](int count, int most) {
        std::string text = std::to_string(random() % (most + 1));
        return std::string(static_cast<std::size_t>(count) - text.size(), '0') + text;
    };
    for (int round = 0; round < 100000; ++round) {
        std::string texts[4];
        for (int slot = 0; slot < 4; ++slot) {
            const bool latitude = slot % 2 == 0;
            std::string& text = texts[slot];
            switch (random() % 4) {
            case 0: // a good text, with values up to and past the bounds
                text = digits(latitude ? 2 : 3, latitude ? 91 : 181) + digits(2, 99) +
                       digits(2, 99) +
                       (latitude ? "NSns" : "EWew\x88")[random() % (latitude ? 4 : 5)];
                break;
            case 1: // a bound, or a bound with one byte changed
                text = latitude ? "900000S" : "1800000W";
                if (const std::size_t at = random() % (text.size() + 1); at < text.size()) {
                    text[at] = alphabet[random() % alphabet.size()];
                }
                break;
            default: // any bytes, any length
                for (std::size_t n = random() % 10; n > 0; --n) {
                    text += alphabet[random() % alphabet.size()];
                }
                break;
            }
        }
        expect_as_model(texts);
        if (testing::Test::HasFailure()) {
            return;
        }
    }
}

TEST(ReadSlots, FoldsTextsAndSignsHemispheres) {
    CoordReading reading;
    store_coord_texts(reading.texts, "302513n", "0180655w", "900000s", "1800000e");
    ASSERT_EQ(read_slots(reading), 1);
    EXPECT_STREQ(reading.texts.latitude1, "302513N");
    EXPECT_STREQ(reading.texts.longitude1, "0180655W");
    const PointPair& point_pair = reading.point_pair;
    EXPECT_EQ(point_pair.lat1, (30 * 3600.0 + 25 * 60 + 13) / 3600.0 / 57.29577952);
    EXPECT_LT(point_pair.lon1, 0.0);
    EXPECT_EQ(point_pair.lat2, -(90.0 / 57.29577952));
    EXPECT_EQ(point_pair.lon2, 180.0 / 57.29577952);
}

TEST(ReadSlots, AcceptsBoundsAndMinutesAboveFiftyNine) {
    CoordReading reading;
    store_coord_texts(reading.texts, "900000N", "1800000W", "309999N", "0000000W");
    ASSERT_EQ(read_slots(reading), 1);
    const PointPair& point_pair = reading.point_pair;
    // 90 degrees stays short of pi/2, so no colatitude is ever zero.
    EXPECT_EQ(point_pair.lat1, 1.5707963266052445);
    EXPECT_DOUBLE_EQ(point_pair.lat2 * 57.29577952, 31.6775);
    // 0000000W is negative zero, equal to zero.
    EXPECT_EQ(point_pair.lon2, 0.0);
    EXPECT_TRUE(std::signbit(point_pair.lon2));
}

// read_usual_texts on texts of full width against read_slots: where it answers, the same
// folded texts and the same doubles bit for bit; it declines wherever read_slots fails. Every
// latitude's digits in either slot with either letter; longitudes at every degree value with
// minutes and seconds from a table of edges and a few random ones; and bytes of every kind
// at every position.
::testing::AssertionResult agrees_with_read_slots(const std::string& lat1, const std::string& lon1,
                                                  const std::string& lat2,
                                                  const std::string& lon2) {
    CoordReading slots;
    store_coord_texts(slots.texts, lat1.c_str(), lon1.c_str(), lat2.c_str(), lon2.c_str());
    CoordTexts usual = slots.texts;
    const int read = read_slots(slots);
    UsualCoords coords{};
    if (!read_usual_texts(usual, coords)) {
        // Accented letters folding into a hemisphere letter never come in the usual layout,
        // which is printable ASCII: there it may decline.
        bool ascii = true;
        for (const std::string* text : {&lat1, &lon1, &lat2, &lon2}) {
            for (const char c : *text) {
                ascii = ascii && static_cast<unsigned char>(c) < 0x80;
            }
        }
        if (read == 1 && ascii) {
            return ::testing::AssertionFailure() << lat1 << " " << lon1 << " " << lat2 << " "
                                                 << lon2 << ": declined, read_slots reads it";
        }
        return ::testing::AssertionSuccess();
    }
    const PointPair& p = slots.point_pair;
    const double want[4] = {p.lat1, p.lon1, p.lat2, p.lon2};
    bool same = read == 1 && std::memcmp(&usual, &slots.texts, sizeof usual) == 0;
    for (int k = 0; k < 4 && same; ++k) {
        const double got = usual_radians(coords.seconds[k], coords.negative[k]);
        same = std::memcmp(&got, &want[k], sizeof got) == 0;
    }
    if (same) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << lat1 << " " << lon1 << " " << lat2 << " " << lon2 << ": read_slots " << read;
}

std::string digits(int value, int width) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*d", width, value);
    return text;
}

TEST(ReadUsualTexts, ReadsAsReadSlotsReads) {
    const std::string lon = "0180655E";
    const std::string lat = "321255N";
    for (int v = 0; v < 1000000; ++v) {
        const std::string text = digits(v, 6) + (v % 2 == 0 ? "N" : "s");
        ASSERT_TRUE(agrees_with_read_slots(text, lon, lat, lon));
        ASSERT_TRUE(agrees_with_read_slots(lat, lon, text, lon));
    }
    const int edges[] = {0, 1, 9, 10, 59, 60, 99};
    std::mt19937 random(24);
    for (int degrees = 0; degrees < 1000; ++degrees) {
        for (const int minutes : edges) {
            for (int n = 0; n < 8; ++n) {
                const int seconds = n < 7 ? edges[n] : static_cast<int>(random() % 100);
                const std::string text =
                    digits(degrees, 3) + digits(minutes, 2) + digits(seconds, 2) + "EWew"[n % 4];
                ASSERT_TRUE(agrees_with_read_slots(lat, text, lat, lon));
                ASSERT_TRUE(agrees_with_read_slots(lat, lon, lat, text));
            }
        }
    }
    // Every byte at every position of each slot.
    const std::string good[4] = {"900000S", "1800000W", "000000n", "0000000e"};
    for (int slot = 0; slot < 4; ++slot) {
        for (std::size_t at = 0; at < good[slot].size(); ++at) {
            for (int byte = 1; byte < 256; ++byte) {
                std::string texts[4] = {good[0], good[1], good[2], good[3]};
                texts[slot][at] = static_cast<char>(byte);
                ASSERT_TRUE(agrees_with_read_slots(texts[0], texts[1], texts[2], texts[3]));
            }
        }
    }
}

TEST(DecimalDegrees, TwoSpellingsOfOneAngleGiveOneDouble) {
    EXPECT_EQ(decimal_degrees(0, 0, 61), decimal_degrees(0, 1, 1));
    EXPECT_EQ(decimal_degrees(30, 99, 99), decimal_degrees(31, 40, 39));
    EXPECT_EQ(decimal_degrees(10, 0, 3600), 11.0);
    // Exactly the double nearest the exact value.
    EXPECT_EQ(decimal_degrees(0, 0, 1), 1.0 / 3600.0);
}

} // namespace
} // namespace tarvek
