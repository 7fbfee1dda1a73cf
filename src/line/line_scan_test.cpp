#include "line/line_scan.hpp"

#include "coords/coords.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>

namespace tarvek {
namespace {

// Scans a whole string into texts.
int scan(const std::string& line, CoordTexts& texts) {
    return scan_pair_line(line.c_str(), line.size(), texts);
}

TEST(ScanPairLine, SplitsLongRunsAndIgnoresExtraTokens) {
    CoordTexts t{};
    EXPECT_EQ(scan("3025130N 0180655E 321255N\n", t), 4);
    EXPECT_STREQ(t.latitude1, "3025130");
    EXPECT_STREQ(t.longitude1, "N");
    EXPECT_STREQ(t.latitude2, "0180655");
    EXPECT_STREQ(t.longitude2, "E");
    EXPECT_EQ(scan("\t302513N\v0180655E\f321255N\r0153155E extra tokens\n", t), 4);
    EXPECT_STREQ(t.longitude2, "0153155E");
    EXPECT_EQ(scan(" \t\n", t), 0);
    EXPECT_EQ(scan("", t), 0);
    EXPECT_EQ(scan(":comment", t), 2);
    EXPECT_STREQ(t.latitude1, ":commen");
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
        CoordTexts t{};
        ASSERT_EQ(scan(line, t), expected) << '"' << line << '"';
        const char* got[4] = {t.latitude1, t.longitude1, t.latitude2, t.longitude2};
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
        CoordTexts t{};
        ASSERT_EQ(scan(line, t), expected) << '"' << line << '"';
        const char* got[4] = {t.latitude1, t.longitude1, t.latitude2, t.longitude2};
        for (int i = 0; i < expected; ++i) {
            ASSERT_STREQ(got[i], want[i]) << '"' << line << "\" token " << i;
        }
    }
}

// Four tokens of any length between runs of any blanks, some lines longer than 64 characters
// and some with a zero byte: the texts as sscanf stores them.
TEST(ScanTokens, AgreesWithSscanfBetweenAnyBlanks) {
    std::mt19937 random(64);
    const char blanks[] = " \t\n\r\v\f";
    const char token_chars[] = "0123456789NSEW:\x01\x0e\x1f\x7f\x80\xff";
    for (int round = 0; round < 200000; ++round) {
        std::string line;
        for (int token = 0; token < 4 + static_cast<int>(random() % 2); ++token) {
            const std::size_t run = random() % 4 == 0 ? random() % 40 : random() % 3;
            for (std::size_t i = 0; i < run; ++i) {
                line += blanks[random() % (sizeof blanks - 1)];
            }
            const std::size_t chars = 1 + random() % 10;
            for (std::size_t i = 0; i < chars; ++i) {
                line += token_chars[random() % (sizeof token_chars - 1)];
            }
        }
        if (round % 8 == 0) {
            line[random() % line.size()] = '\0';
        }
        char want[4][16] = {};
        const int scanned =
            std::sscanf(line.c_str(), "%7s %8s %7s %8s", want[0], want[1], want[2], want[3]);
        const int expected = scanned == EOF ? 0 : scanned;
        CoordTexts t{};
        ASSERT_EQ(scan_tokens(line.c_str(), line.size(), t), expected) << '"' << line << '"';
        const char* got[4] = {t.latitude1, t.longitude1, t.latitude2, t.longitude2};
        for (int i = 0; i < expected; ++i) {
            ASSERT_STREQ(got[i], want[i]) << '"' << line << "\" token " << i;
        }
    }
}

} // namespace
} // namespace tarvek
