#include "coords/coords.hpp"

#include <gtest/gtest.h>

#include <cmath>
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

TEST(DecimalDegrees, TwoSpellingsOfOneAngleGiveOneDouble) {
    EXPECT_EQ(decimal_degrees(0, 0, 61), decimal_degrees(0, 1, 1));
    EXPECT_EQ(decimal_degrees(30, 99, 99), decimal_degrees(31, 40, 39));
    EXPECT_EQ(decimal_degrees(10, 0, 3600), 11.0);
    // Exactly the double nearest the exact value.
    EXPECT_EQ(decimal_degrees(0, 0, 1), 1.0 / 3600.0);
}

} // namespace
} // namespace tarvek
