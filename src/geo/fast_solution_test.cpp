#include "geo/fast_solution.hpp"

#include "geo/geo.hpp"
#include "geo/point_pair.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace tarvek {
namespace {

// The radians of a coordinate text, DDMMSSH or DDDMMSSH, as the reading gives them: the
// arc-seconds summed exactly, then rounded once into degrees and once into radians.
double radians(const std::string& text) {
    const std::size_t degree_digits = text.size() - 5;
    const int degrees = std::stoi(text.substr(0, degree_digits));
    const int minutes = std::stoi(text.substr(degree_digits, 2));
    const int seconds = std::stoi(text.substr(degree_digits + 2, 2));
    const double value =
        (degrees * 3600.0 + minutes * 60.0 + seconds) / 3600.0 / degrees_per_radian;
    return text.back() == 'S' || text.back() == 'W' ? -value : value;
}

PointPair read(const char* lat1, const char* lon1, const char* lat2, const char* lon2) {
    return {radians(lat1), radians(lon1), radians(lat2), radians(lon2)};
}

bool same_double(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

struct Solved {
    bool answered;
    PairResult fast;
    PairResult extended;
};

Solved solve_both(const PointPair& p) {
    Solved s{};
    s.answered = solve_fast(p.lat1, p.lon1, p.lat2, p.lon2, s.fast);
    EXPECT_EQ(solve_extended(p.lat1, p.lon1, p.lat2, p.lon2, s.extended), 1);
    return s;
}

// Next to 1 and -1 the fast solution knows the extended cosine exactly, so identical points
// and antipodes come out as the very doubles of the extended solution, not just their digits.
TEST(SolveFast, IdenticalPointsAndAntipodesGiveTheExtendedDoubles) {
    const char* const latitudes[] = {"000000N", "000000S", "000046N", "100000N",
                                     "451530S", "895959N", "900000N", "900000S"};
    const char* const longitudes[] = {"0000000E", "0000000W", "0350000E",
                                      "1795959W", "1800000E", "1800000W"};
    for (const char* lat : latitudes) {
        for (const char* lon : longitudes) {
            std::string antipode_lat = lat;
            antipode_lat.back() = antipode_lat.back() == 'N' ? 'S' : 'N';
            const int lon_seconds = std::stoi(std::string(lon, 3)) * 3600 +
                                    std::stoi(std::string(lon + 3, 2)) * 60 +
                                    std::stoi(std::string(lon + 5, 2));
            const int opposite = 180 * 3600 - lon_seconds;
            char antipode_lon[16];
            std::snprintf(antipode_lon, sizeof antipode_lon, "%03d%02d%02d%c", opposite / 3600,
                          opposite / 60 % 60, opposite % 60, lon[7] == 'E' ? 'W' : 'E');
            for (const PointPair& p :
                 {read(lat, lon, lat, lon), read(lat, lon, antipode_lat.c_str(), antipode_lon)}) {
                const Solved s = solve_both(p);
                EXPECT_TRUE(s.answered) << lat << " " << lon;
                EXPECT_TRUE(same_double(s.fast.miles, s.extended.miles) &&
                            same_double(s.fast.course, s.extended.course))
                    << lat << " " << lon << ": " << s.fast.miles << " against " << s.extended.miles;
            }
        }
    }
}

// Pairs that put one printed unit next to a rounding boundary, where the fast solution must
// decline, and pairs a little farther from one, where it must answer: along a meridian the
// distance is the latitude difference times the radius. Each unit's check and the size of
// the margin show here, far below what a sample of random pairs reaches.
TEST(SolveFast, DeclinesOnlyNextToARoundingBoundary) {
    struct Case {
        const char* texts[4];
        bool answered;
        const char* what;
    };
    const Case cases[] = {
        {{"040528S", "0000000E", "071531S", "0055905W"},
         false,
         "465.750000001679 miles: 1.7e-8 tenths past a half"},
        {{"613319N", "0100000E", "000000N", "0100000E"},
         false,
         "3693.750000009 nautical miles: 9e-8 tenths past a half"},
        {{"613318N", "0100000E", "000000N", "0100000E"}, true, "its neighbour, clear of one"},
        {{"900000S", "0000000E", "443005N", "0000000E"},
         false,
         "14944.449999997 kilometres: 3.3e-8 tenths short of a half"},
        {{"900000S", "0000000E", "120754N", "0000000E"},
         false,
         "11347.850000101 kilometres: 1.0e-6 tenths, within the margin"},
        {{"345251S", "0000000E", "345252N", "0000000E"},
         true,
         "7751.250000205 kilometres: 2.05e-6 tenths, just past the margin"},
    };
    for (const Case& c : cases) {
        const Solved s = solve_both(read(c.texts[0], c.texts[1], c.texts[2], c.texts[3]));
        EXPECT_EQ(s.answered, c.answered) << c.what;
        if (s.answered) {
            EXPECT_EQ(std::lround(s.fast.kilometres * 10), std::lround(s.extended.kilometres * 10))
                << c.what;
        }
    }
}

TEST(SolveFast, DeclinesWhatItCannotBound) {
    PairResult result{};
    EXPECT_FALSE(solve_fast(0.0, 0.0, 0.0, std::nan(""), result));
    EXPECT_FALSE(solve_fast(std::nan(""), 0.0, 0.5, 0.5, result));
}

} // namespace
} // namespace tarvek
