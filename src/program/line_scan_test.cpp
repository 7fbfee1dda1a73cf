#include "program/line_scan.hpp"

#include "coords/coords.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>

namespace tarvek {
namespace {

TEST(ScanPairLine, SplitsLongRunsAndIgnoresExtraTokens) {
    EXPECT_EQ(scan_pair_line("3025130N 0180655E 321255N\n"), 4);
    EXPECT_STREQ(latitude1_text, "3025130");
    EXPECT_STREQ(longitude1_text, "N");
    EXPECT_STREQ(latitude2_text, "0180655");
    EXPECT_STREQ(longitude2_text, "E");
    EXPECT_EQ(scan_pair_line("\t302513N\v0180655E\f321255N\r0153155E extra tokens\n"), 4);
    EXPECT_STREQ(longitude2_text, "0153155E");
    EXPECT_EQ(scan_pair_line(" \t\n"), 0);
    EXPECT_EQ(scan_pair_line(""), 0);
    EXPECT_EQ(scan_pair_line(":comment"), 2);
    EXPECT_STREQ(latitude1_text, ":commen");
}

// The scan must agree with the C library's "%7s %8s %7s %8s" on any line.
TEST(ScanPairLine, AgreesWithSscanfOnRandomLines) {
    std::mt19937 random(2026);
    const char alphabet[] = "0123456789NSEW:ab \t\n\r\v\f\x1a\x80\xff";
    for (int round = 0; round < 200000; ++round) {
        std::string line(random() % 60, ' ');
        for (char& c : line) {
            c = alphabet[random() % (sizeof alphabet - 1)];
        }
        char want[4][16] = {};
        int expected =
            std::sscanf(line.c_str(), "%7s %8s %7s %8s", want[0], want[1], want[2], want[3]);
        if (expected == EOF) {
            expected = 0;
        }
        ASSERT_EQ(scan_pair_line(line.c_str()), expected) << '"' << line << '"';
        const char* got[4] = {latitude1_text, longitude1_text, latitude2_text, longitude2_text};
        for (int i = 0; i < expected; ++i) {
            ASSERT_STREQ(got[i], want[i]) << '"' << line << "\" token " << i;
        }
    }
}

// Lines of the usual layout with one byte changed anywhere in the first 34, to any value: the
// quick check of the layout must hand every line it does not fully own to the general scan.
TEST(ScanPairLine, AgreesWithSscanfOnTheUsualLayoutChanged) {
    const std::string usual = "302513N 0180655E 321255N 0153155E\n";
    std::mt19937 random(33);
    for (int round = 0; round < 200000; ++round) {
        std::string line = usual;
        line[random() % 34] = static_cast<char>(random() % 256);
        if (round % 4 == 0) {
            line[random() % 34] = static_cast<char>(random() % 256);
        }
        char want[4][16] = {};
        const int scanned =
            std::sscanf(line.c_str(), "%7s %8s %7s %8s", want[0], want[1], want[2], want[3]);
        const int expected = scanned == EOF ? 0 : scanned;
        // The line as the reader hands it over: its length counts any zero byte in it.
        ASSERT_EQ(scan_pair_line(line.c_str(), line.size()), expected) << '"' << line << '"';
        const char* got[4] = {latitude1_text, longitude1_text, latitude2_text, longitude2_text};
        for (int i = 0; i < expected; ++i) {
            ASSERT_STREQ(got[i], want[i]) << '"' << line << "\" token " << i;
        }
    }
}

} // namespace
} // namespace tarvek
