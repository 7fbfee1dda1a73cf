#include "geo/geo.hpp"
#include "geo/point_pair.hpp"

#include <gtest/gtest.h>

namespace tarvek {
namespace {

// A pair whose short way crosses the 180-degree meridian, turned half a revolution about the
// axis, crosses it no longer: the course depends on the longitudes only through their
// difference, the short way round, so both give the same course. Going west (the first
// longitude the lesser) and east, north and south of the equator, where the half-sum of the
// sides lies beyond pi/2.
TEST(InitialCourse, AcrossTheAntimeridianAsTurnedHalfARevolution) {
    struct Case {
        double lat1, lon1, lat2, lon2; // degrees, east and north positive
    };
    const Case cases[] = {
        {0, 179, 0, -179},    {0, -179, 0, 179},     {10, -179, 20, 178},
        {10, 178, 20, -179},  {-30, 170, -40, -160}, {-30, -160, -40, 170},
        {45, 100, -20, -120}, {45, -120, -20, 100},  {-60, -90.5, 70, 91},
    };
    const auto radians = [](double degrees) { return degrees / degrees_per_radian; };
    const auto turned = [](double lon) { return lon > 0 ? lon - pi : lon + pi; };
    for (const Case& c : cases) {
        const double across =
            initial_course(radians(c.lat1), radians(c.lon1), radians(c.lat2), radians(c.lon2));
        const double within = initial_course(radians(c.lat1), turned(radians(c.lon1)),
                                             radians(c.lat2), turned(radians(c.lon2)));
        EXPECT_NEAR(across, within, 1e-9)
            << c.lat1 << " " << c.lon1 << " to " << c.lat2 << " " << c.lon2;
    }
}

} // namespace
} // namespace tarvek
