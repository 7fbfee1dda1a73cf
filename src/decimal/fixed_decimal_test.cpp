#include "decimal/fixed_decimal.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace tarvek {
namespace {

std::string fixed1(double value, int width) {
    char text[512];
    return std::string(text, put_fixed1(text, value, width));
}

std::string reference(double value, int width) {
    char text[512];
    const int length = std::snprintf(text, sizeof text, "%*.1f", width, value);
    return std::string(text, static_cast<std::size_t>(length));
}

::testing::AssertionResult agrees(double value, int width) {
    const std::string got = fixed1(value, width);
    const std::string want = reference(value, width);
    if (got == want) {
        return ::testing::AssertionSuccess();
    }
    char hex[32];
    std::snprintf(hex, sizeof hex, "%a", value);
    return ::testing::AssertionFailure()
           << hex << " width " << width << ": \"" << got << "\", printf \"" << want << "\"";
}

// The two widths of the result line, taken in turn.
::testing::AssertionResult agrees(double value) {
    static unsigned turn = 0;
    return agrees(value, ++turn % 2 == 0 ? 8 : 5);
}

TEST(PutFixed1, WritesWhatPrintfWrites) {
    struct Case {
        double value;
        int width;
        const char* text;
    };
    const Case cases[] = {
        {196.4, 8, "   196.4"},
        {309.8, 5, "309.8"},
        {0.0, 8, "     0.0"},
        {-0.0, 5, " -0.0"},
        {-0.04, 5, " -0.0"},
        // Exact ties go to the even tenth; 0.05 and 0.15 lie just above and below theirs.
        {0.25, 5, "  0.2"},
        {0.75, 5, "  0.8"},
        {2.25, 5, "  2.2"},
        {-0.25, 5, " -0.2"},
        {0.05, 5, "  0.1"},
        {0.15, 5, "  0.1"},
        {360.0, 5, "360.0"},
        {99999.95, 8, " 99999.9"},
        {99999.96, 8, "100000.0"},
        {9999999.9, 8, "9999999.9"},
        {9999999.95, 8, "9999999.9"},
        {9999999.950000001, 8, "10000000.0"},
        {12429.9, 8, " 12429.9"},
        {9007199254740991.0, 8, "9007199254740991.0"},
        {9007199254740992.0, 8, "9007199254740992.0"},
        {std::numeric_limits<double>::infinity(), 8, "     inf"},
        {-std::numeric_limits<double>::infinity(), 5, " -inf"},
        {DBL_TRUE_MIN, 5, "  0.0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fixed1(c.value, c.width), c.text) << c.value;
        for (const int width : {0, 5, 8, 12}) {
            EXPECT_TRUE(agrees(c.value, width));
        }
    }
    for (const double value : {std::nan(""), -std::nan(""), DBL_MAX, -DBL_MAX, DBL_MIN}) {
        for (const int width : {0, 5, 8, 400}) {
            EXPECT_TRUE(agrees(value, width));
        }
    }
}

double from_bits(std::uint64_t bits) {
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Every kind of double, by random bit patterns: all exponents, signs, subnormals, NaNs.
// Every short field, each tenth below 10^7 in the widths of the result line and none, from
// the tables and from short_field_word, which splits the digits in the lanes of a register,
// where one wrong constant spoils a few values.
TEST(PutFixed1, EveryShortFieldAsPrintfWritesIt) {
    char text[16];
    char want[16];
    for (std::uint32_t tenths = 0; tenths < 10000000; ++tenths) {
        const int width = tenths % 3 == 0 ? 0 : tenths % 3 == 1 ? 5 : 8;
        char* const end = fixed1_detail::put_short_field(text, tenths, width);
        const int length = std::snprintf(want, sizeof want, "%*u.%u", width > 2 ? width - 2 : 0,
                                         tenths / 10, tenths % 10);
        ASSERT_EQ(std::string(text, static_cast<std::size_t>(end - text)),
                  std::string(want, static_cast<std::size_t>(length)))
            << tenths << " in width " << width;
        std::snprintf(want, sizeof want, "%6u.%u", tenths / 10, tenths % 10);
        store_word(text, fixed1_detail::short_field_word(tenths));
        ASSERT_EQ(std::memcmp(text, want, 8), 0) << tenths;
    }
}

// Wherever the check of a quotient by a product says yes, every n below the limit gives the
// quotient, its product within the bits, as brute force finds; at the edge of a case whose
// bound is tight it says yes exactly as far as the bound goes, and a multiplier one too small
// it refuses (the digits' own constants are checked where they are defined).
TEST(QuotientByProduct, HoldsWhereverItSaysSo) {
    for (const std::uint64_t divisor : {3, 7, 10, 100}) {
        for (int shift = 1; shift <= 14; ++shift) {
            const std::uint64_t least = ((std::uint64_t{1} << shift) + divisor - 1) / divisor;
            for (std::uint64_t multiplier = least - 1; multiplier <= least + 2; ++multiplier) {
                std::uint64_t accepted = 0;
                for (std::uint64_t limit = 1; limit < 3000; ++limit) {
                    if (fixed1_detail::quotient_by_product(multiplier, shift, divisor, limit, 20)) {
                        accepted = limit;
                    }
                }
                for (std::uint64_t n = 0; n < accepted; ++n) {
                    ASSERT_EQ((n * multiplier) >> shift, n / divisor)
                        << n << " * " << multiplier << " >> " << shift;
                    ASSERT_LT(n * multiplier, std::uint64_t{1} << 20);
                }
                if (multiplier < least) {
                    EXPECT_EQ(accepted, 0U) << multiplier;
                    EXPECT_NE((divisor * multiplier) >> shift, 1U) << multiplier;
                }
            }
        }
    }
    // 103 * 10 is 2^10 + 6: n * 6 < 2^10 up to n = 170.
    EXPECT_TRUE(fixed1_detail::quotient_by_product(103, 10, 10, 171, 16));
    EXPECT_FALSE(fixed1_detail::quotient_by_product(103, 10, 10, 172, 16));
    EXPECT_FALSE(fixed1_detail::quotient_by_product(103, 10, 10, 100, 13));
    EXPECT_FALSE(fixed1_detail::quotient_by_product(fixed1_detail::hundreds_multiplier - 1, 20, 100,
                                                    10000, 32));
}

TEST(PutFixed1, AgreesWithPrintfOnRandomBitPatterns) {
    std::mt19937_64 random(6);
    for (int i = 0; i < 100000; ++i) {
        ASSERT_TRUE(agrees(from_bits(random())));
    }
    // Most of them are huge or tiny; these exponents run from 2^-64 to 2^56, across the end
    // of exact integers at 2^53.
    for (int i = 0; i < 2000000; ++i) {
        const std::uint64_t exponent = 1023 - 64 + random() % 121;
        ASSERT_TRUE(agrees(from_bits((random() & 0x800fffffffffffff) | exponent << 52)));
    }
}

// The range the result line shows, where the digits matter most.
TEST(PutFixed1, AgreesWithPrintfOnDistancesAndCourses) {
    std::mt19937_64 random(61);
    std::uniform_real_distribution<double> distance(0.0, 25000.0);
    std::uniform_real_distribution<double> any(-1e16, 1e16);
    for (int i = 0; i < 1500000; ++i) {
        ASSERT_TRUE(agrees(distance(random)));
        ASSERT_TRUE(agrees(any(random) / std::pow(10.0, static_cast<double>(random() % 17))));
    }
}

// Exact ties: every quarter up to 2^20, where the tenths end in 5 exactly.
TEST(PutFixed1, AgreesWithPrintfOnExactTies) {
    for (std::uint64_t quarters = 1; quarters < (std::uint64_t{1} << 22); quarters += 2) {
        const double value = static_cast<double>(quarters) / 4;
        ASSERT_TRUE(agrees(value));
        ASSERT_TRUE(agrees(-value));
    }
    // Exact ties at every scale where a tenth is still resolved.
    for (int scale = 2; scale < 53; ++scale) {
        for (std::uint64_t k = 1; k < 200; k += 2) {
            const double value = std::ldexp(static_cast<double>(k), -2) + std::ldexp(1.0, scale);
            ASSERT_TRUE(agrees(value));
        }
    }
}

// The doubles on either side of each rounding boundary n/10 + 1/20, and of each boundary
// where the width grows (9.95, 99.95, ... 999999999999999.95).
TEST(PutFixed1, AgreesWithPrintfAroundRoundingBoundaries) {
    const auto around = [](double boundary) {
        double below = boundary;
        double above = boundary;
        for (int step = 0; step < 3; ++step) {
            below = std::nextafter(below, 0.0);
            above = std::nextafter(above, INFINITY);
            if (!agrees(below) || !agrees(above) || !agrees(-below) || !agrees(-above)) {
                return false;
            }
        }
        return static_cast<bool>(agrees(boundary));
    };
    for (int n = 0; n < 400000; ++n) {
        ASSERT_TRUE(around((2.0 * n + 1) / 20)) << n;
    }
    for (int digits = 1; digits < 16; ++digits) {
        const double boundary = std::pow(10.0, digits) - 0.05;
        ASSERT_TRUE(around(boundary)) << boundary;
    }
}

} // namespace
} // namespace tarvek
