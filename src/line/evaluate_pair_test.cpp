/*
 * Checks evaluate_pair from coordinate texts to printed figures, with expected values written out
 * to one decimal. solve runs a pair and prints miles, nautical miles, kilometres and course in
 * that order; course_of and miles_of cut the last and the first figure from that line. One table
 * of reference pairs serves both evaluate_pair and solve_extended, which must print the same
 * digits. The other tables hold special positions, and the last test calls great_circle_miles
 * directly.
 */
#include "line/evaluate_pair.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace tarvek {
namespace {

// Evaluates one pair through the coordinate texts and formats it as the result line does.
std::string solve(const char* lat1, const char* lon1, const char* lat2, const char* lon2) {
    PairReading pair;
    store_coord_texts(pair.reading.texts, lat1, lon1, lat2, lon2);
    // A failed pair returns its message in place of the figures, so a comparison with expected
    // figures fails and shows the reason.
    if (evaluate_pair(pair) == 0) {
        return pair.reading.error_message;
    }
    const PairResult& r = pair.result;
    char line[80];
    std::snprintf(line, sizeof line, "%.1f %.1f %.1f %.1f", r.miles, r.nautical_miles, r.kilometres,
                  r.course);
    return line;
}

// The course is what follows the last blank. From a message this would take the last word, such as
// "error", which equals no expected course.
std::string course_of(const char* lat1, const char* lon1, const char* lat2, const char* lon2) {
    const std::string line = solve(lat1, lon1, lat2, lon2);
    return line.substr(line.rfind(' ') + 1);
}

std::string miles_of(const char* lat1, const char* lon1, const char* lat2, const char* lon2) {
    const std::string line = solve(lat1, lon1, lat2, lon2);
    return line.substr(0, line.find(' '));
}

// The texts stand in the order latitude 1, longitude 1, latitude 2, longitude 2. What expected
// holds depends on the table: all four figures, the course alone or the miles alone.
struct PairCase {
    const char* texts[4];
    const char* expected;
};

// Ten degrees along the equator are about 600 nautical miles, at 60 to the degree; swapping the
// ends keeps the distances and turns the course from 90.0 to 270.0.
const PairCase reference_pairs[] = {
    {{"302513N", "0180655E", "321255N", "0153155E"}, "196.4 170.7 316.1 309.8"},
    {{"000000N", "0000000E", "000000N", "0100000E"}, "690.5 600.1 1111.1 90.0"},
    {{"000000N", "0100000E", "000000N", "0000000E"}, "690.5 600.1 1111.1 270.0"},
    // Pole to pole on one meridian: exactly antipodal.
    {{"900000N", "0000000E", "900000S", "0000000E"}, "12429.9 10801.3 19999.8 180.0"},
};

TEST(EvaluatePair, ReferencePairsPrintTheirDigits) {
    for (const PairCase& c : reference_pairs) {
        EXPECT_EQ(solve(c.texts[0], c.texts[1], c.texts[2], c.texts[3]), c.expected)
            << c.texts[0] << " " << c.texts[1] << " " << c.texts[2] << " " << c.texts[3];
    }
}

// The definition itself, which evaluate_pair takes only where the fast solution declines.
TEST(SolveExtended, ReferencePairsPrintTheirDigits) {
    for (const PairCase& c : reference_pairs) {
        CoordReading reading;
        store_coord_texts(reading.texts, c.texts[0], c.texts[1], c.texts[2], c.texts[3]);
        // The reading has to succeed first, since the angles handed to solve_extended come from
        // its point_pair.
        ASSERT_EQ(read_slots(reading), 1);
        const PointPair& p = reading.point_pair;
        PairResult r{};
        ASSERT_EQ(solve_extended(p.lat1, p.lon1, p.lat2, p.lon2, r), 1);
        char line[80];
        std::snprintf(line, sizeof line, "%.1f %.1f %.1f %.1f", r.miles, r.nautical_miles,
                      r.kilometres, r.course);
        EXPECT_EQ(std::string(line), c.expected) << c.texts[0] << " " << c.texts[2];
    }
}

// Due north prints as 360.0 when the meridian is the same, even for two equal points. On opposite
// meridians the sum of the latitudes, north positive, picks the pole: 40N and 30S give +10 and
// 360.0, 20N and 30S give -10 and 180.0. When the sum is zero both ways are equally long, and the
// table fixes the answer: 30S to 30N is 360.0, 30N to 30S is 180.0.
TEST(InitialCourse, SpecialAndGeneralCases) {
    const PairCase cases[] = {
        // Same meridian.
        {{"100000N", "0200000E", "200000N", "0200000E"}, "360.0"},
        {{"200000N", "0200000E", "100000N", "0200000E"}, "180.0"},
        {{"123456S", "0654321W", "123456S", "0654321W"}, "360.0"},
        // Opposite meridians: over a pole.
        {{"500000N", "0100000E", "500000N", "1700000W"}, "360.0"},
        {{"300000S", "0000000E", "300000N", "1800000E"}, "360.0"},
        {{"300000N", "0000000E", "300000S", "1800000E"}, "180.0"},
        {{"000000N", "0000000E", "000000S", "1800000E"}, "360.0"},
        {{"000000S", "0000000E", "000000N", "1800000E"}, "360.0"},
        {{"400000S", "0000000E", "300000S", "1800000E"}, "180.0"},
        {{"400000S", "0000000E", "300000N", "1800000E"}, "180.0"},
        {{"200000N", "0000000E", "300000S", "1800000E"}, "180.0"},
        {{"400000N", "0000000E", "300000S", "1800000E"}, "360.0"},
        // The short way across the 180-degree meridian heads east.
        {{"000000N", "1790000E", "000000N", "1790000W"}, "90.0"},
        {{"000000N", "1790000W", "000000N", "1790000E"}, "270.0"},
        // Southern pairs: the half-sum of the sides beyond pi/2.
        {{"300000S", "0000000E", "300000S", "0100000E"}, "92.5"},
        {{"300000S", "0100000E", "300000S", "0000000E"}, "267.5"},
        {{"100000S", "0200000E", "300000S", "0400000E"}, "139.8"},
        {{"335200S", "1511200E", "335500S", "0182500E"}, "218.1"},
        {{"000000N", "0000000E", "450000S", "1000000W"}, "224.6"},
        // Poles.
        {{"900000N", "0000000E", "900000N", "0900000E"}, "45.0"},
        {{"100000N", "1800000E", "900000N", "1800000W"}, "0.0"},
        {{"100000N", "1800000W", "900000N", "1800000E"}, "360.0"},
        // 1800000E and 1800000W: one meridian, two numbers.
        {{"200000N", "1800000E", "200000N", "1800000W"}, "90.0"},
        {{"200000N", "1800000W", "200000N", "1800000E"}, "270.0"},
    };
    for (const PairCase& c : cases) {
        EXPECT_EQ(course_of(c.texts[0], c.texts[1], c.texts[2], c.texts[3]), c.expected)
            << c.texts[0] << " " << c.texts[1] << " " << c.texts[2] << " " << c.texts[3];
    }
}

// Coinciding points and antipodes, where the cosine of the arc is 1 or -1, the very ends of what
// acos accepts. Two points can coincide although their longitudes differ as numbers: at a pole, or
// at 180 degrees east and west.
TEST(GreatCircleMiles, DegenerateDistances) {
    const PairCase cases[] = {
        {{"900000N", "0000000E", "900000N", "0900000E"}, "0.0"},
        {{"200000N", "1800000E", "200000N", "1800000W"}, "0.0"},
        {{"000046N", "0000000E", "000046N", "0000000E"}, "0.0"},
        {{"300000S", "0000000E", "300000N", "1800000E"}, "12429.9"},
        {{"000000N", "0000000E", "000000S", "1800000W"}, "12429.9"},
    };
    for (const PairCase& c : cases) {
        EXPECT_EQ(miles_of(c.texts[0], c.texts[1], c.texts[2], c.texts[3]), c.expected)
            << c.texts[0] << " " << c.texts[1] << " " << c.texts[2] << " " << c.texts[3];
    }
}

// The NaN must come out as the failure value and not as NaN, which compares unequal to everything
// and would slip past a caller's test for failure.
TEST(GreatCircleMiles, CosineOutOfRangeIsTheFailureValue) {
    // Only reachable from outside the admitted input: a NaN angle.
    EXPECT_EQ(great_circle_miles(0.0, 0.0, 0.0, std::nan("")), distance_failure_miles);
}

} // namespace
} // namespace tarvek
