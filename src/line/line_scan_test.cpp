#include "line/line_scan.hpp"

#include "base/words.hpp"
#include "coords/coords.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace tarvek {
namespace {

// line as the reader hands it over: where it lies in the reader's block, in scan_buffer_bytes
// or just room for it, with the bytes of the lines after it behind it, mostly token
// characters, which only its length keeps out of the line; or in a line buffer, with a
// terminating zero behind it.
std::vector<char> laid_out(const std::string& line, std::mt19937& random) {
    std::vector<char> buffer(std::max(line.size() + 1, scan_buffer_bytes));
    std::memcpy(buffer.data(), line.data(), line.size());
    const char stale[] = "0123456789NSEW:ab";
    std::size_t at = line.size();
    if (random() % 2 == 0) {
        buffer[at++] = '\0';
    }
    for (; at < buffer.size(); ++at) {
        buffer[at] =
            random() % 4 == 0 ? static_cast<char>(random()) : stale[random() % (sizeof stale - 1)];
    }
    return buffer;
}

// Scans a whole string into texts.
int scan(const std::string& line, CoordTexts& texts) {
    std::mt19937 random(7);
    return scan_pair_line(laid_out(line, random).data(), line.size(), texts);
}

using Scan = int (*)(const char*, std::size_t, CoordTexts&);

// What scan makes of line, laid out in buffer, against what the C library's
// "%7s %8s %7s %8s" stores; the texts after the last stored must keep what they held.
::testing::AssertionResult scans_as_sscanf(Scan scan, const std::string& line,
                                           const std::vector<char>& buffer) {
    char want[4][16] = {};
    const int scanned =
        std::sscanf(line.c_str(), "%7s %8s %7s %8s", want[0], want[1], want[2], want[3]);
    const int expected = scanned == EOF ? 0 : scanned;
    CoordTexts t;
    char* const got[4] = {t.latitude1, t.longitude1, t.latitude2, t.longitude2};
    for (char* text : got) {
        std::strcpy(text, "kept");
    }
    // The length counts any zero byte in the line, as the reader's does.
    const int stored = scan(buffer.data(), line.size(), t);
    if (stored != expected) {
        return ::testing::AssertionFailure()
               << '"' << line << "\": " << stored << " tokens, not " << expected;
    }
    for (int i = 0; i < 4; ++i) {
        const char* const text = i < expected ? want[i] : "kept";
        if (std::strcmp(got[i], text) != 0) {
            return ::testing::AssertionFailure() << '"' << line << "\" token " << i << ": \""
                                                 << got[i] << "\", not \"" << text << '"';
        }
    }
    return ::testing::AssertionSuccess();
}

// The same, line laid out over stale bytes.
::testing::AssertionResult scans_as_sscanf(Scan scan, const std::string& line,
                                           std::mt19937& random) {
    return scans_as_sscanf(scan, line, laid_out(line, random));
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

// Lines that end before the last of the 64 bytes the masks cover, the next line's blanks
// behind them with no zero byte up to the end of what the scan reads: a run longer than its
// token, and then the line's end, one of its last blanks or one of the blanks behind it where
// the next token would start. The blanks behind a line are none of its own.
TEST(ScanTokens, EndsALineBeforeTheBlanksBehindIt) {
    const std::string lines[] = {
        "1234567890123456\n",
        "1234567890123456   \n",
        std::string(20, ' ') + "123456789\n",
        std::string(40, ' ') + "1234567890\n",
        "12345678 " + std::string(53, ' ') + "\n",
        "12345678 " + std::string(54, ' ') + "\n",
        "1234567890 12 " + std::string(49, ' '),
        "1234567890 12 3 " + std::string(47, ' '),
    };
    for (const std::string& line : lines) {
        for (const char blank : {' ', '\t', '\n'}) {
            std::vector<char> buffer(std::max(line.size(), scan_buffer_bytes), blank);
            std::memcpy(buffer.data(), line.data(), line.size());
            EXPECT_TRUE(scans_as_sscanf(scan_tokens, line, buffer));
            EXPECT_TRUE(scans_as_sscanf(scan_pair_line, line, buffer));
        }
    }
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
        ASSERT_TRUE(scans_as_sscanf(scan_pair_line, line, random));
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
        ASSERT_TRUE(scans_as_sscanf(scan_pair_line, line, random));
    }
}

#if defined(__SSE2__)
// The check of the usual layout sixteen characters at a time against the one on words, which
// the machines without those instructions take: every byte in every place of a usual line,
// and a second byte anywhere.
TEST(ScanPairLine, ChecksTheUsualLayoutAsTheWordsDo) {
    const std::string usual = "302513N 0180655E 321255N 0153155E";
    std::mt19937 random(32);
    for (std::size_t at = 0; at < 32; ++at) {
        for (int byte = 0; byte < 256; ++byte) {
            std::string line = usual;
            line[at] = static_cast<char>(byte);
            if (byte % 2 == 1) {
                line[random() % 32] = static_cast<char>(random() % 256);
            }
            std::uint64_t words[4];
            for (std::size_t w = 0; w < 4; ++w) {
                words[w] = load_word(line.data() + 8 * w);
            }
            ASSERT_EQ(usual_chars_mismatch(line.data()), usual_words_mismatch(words))
                << at << " " << byte;
        }
    }
}
#endif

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
        ASSERT_TRUE(scans_as_sscanf(scan_tokens, line, random));
    }
}

// Four tokens of 1 to 9 characters spread over lines of 12 to 70 characters, the last one
// ending at the line's end or a few blanks before it, some lines with a zero byte: every way
// the scan takes, and each end of the blocks it reads the line in.
TEST(ScanTokens, AgreesWithSscanfAcrossTheLine) {
    std::mt19937 random(48);
    const char blanks[] = " \t\n\r\v\f";
    const char token_chars[] = "0123456789NSEW:\x01\x0e\x1f\x7f\x80\xff";
    for (int round = 0; round < 200000; ++round) {
        const std::size_t length = 12 + random() % 59;
        std::size_t chars[4];
        std::size_t token_total = 0;
        for (std::size_t& c : chars) {
            c = 1 + random() % 9;
            token_total += c;
        }
        const std::size_t trailing = random() % 4 == 0 ? random() % 3 : 0;
        // Room for a blank between each two tokens, or fewer and longer tokens.
        if (token_total + trailing + 3 > length) {
            continue;
        }
        // The blanks before each token: at least one between two tokens, the rest anywhere.
        std::size_t gaps[4] = {0, 1, 1, 1};
        for (std::size_t spare = length - token_total - trailing - 3; spare > 0; --spare) {
            ++gaps[random() % 4];
        }
        std::string line;
        for (int token = 0; token < 4; ++token) {
            for (std::size_t i = 0; i < gaps[token]; ++i) {
                line += blanks[random() % (sizeof blanks - 1)];
            }
            for (std::size_t i = 0; i < chars[token]; ++i) {
                line += token_chars[random() % (sizeof token_chars - 1)];
            }
        }
        line.append(trailing, ' ');
        if (round % 8 == 0) {
            line[random() % line.size()] = '\0';
        }
        ASSERT_TRUE(scans_as_sscanf(scan_tokens, line, random));
        ASSERT_TRUE(scans_as_sscanf(scan_pair_line, line, random));
    }
}

// A piece where the reader has it, untranslated: lines of 0 to 70 characters of tokens and
// blanks, some with a zero byte, a carriage return before the newline or none, over stale
// bytes that hold newlines too, the bytes read ending anywhere in or after the line. Where
// the newline is among the bytes read and the first 63, the same tokens and texts as the
// general scan of the translated piece; else nothing stored.
TEST(ScanPieceTokens, AgreesWithTheScanOfTheTranslatedPiece) {
    std::mt19937 random(63);
    const char chars[] = "0123456789NSEW:ab \t\r\v\f\x80\xff";
    for (int round = 0; round < 200000; ++round) {
        std::string line(random() % 71, ' ');
        for (char& c : line) {
            c = chars[random() % (sizeof chars - 1)];
        }
        if (round % 8 == 0 && !line.empty()) {
            line[random() % line.size()] = '\0';
        }
        const bool crlf = random() % 2 == 0;
        const std::string raw = line + (crlf ? "\r\n" : "\n");
        std::vector<char> buffer(raw.size() + scan_buffer_bytes);
        const char stale[] = "0123456789NSEW \n\r";
        for (char& c : buffer) {
            c = stale[random() % (sizeof stale - 1)];
        }
        std::memcpy(buffer.data(), raw.data(), raw.size());
        const std::size_t size = random() % 4 == 0 ? random() % (raw.size() + 1) : raw.size();
        CoordTexts got{};
        CoordTexts want{};
        for (CoordTexts* t : {&got, &want}) {
            std::strcpy(t->latitude1, "kept");
            std::strcpy(t->longitude1, "kept");
            std::strcpy(t->latitude2, "kept");
            std::strcpy(t->longitude2, "kept");
        }
        std::size_t bytes = 0;
        const int stored = scan_piece_tokens(buffer.data(), size, got, bytes);
        if (size < raw.size() || raw.size() > scanned_piece_bytes) {
            ASSERT_EQ(stored, -1) << round;
        } else {
            const std::string piece = line + "\n";
            std::vector<char> translated(piece.size() + scan_buffer_bytes, 'N');
            std::memcpy(translated.data(), piece.data(), piece.size());
            ASSERT_EQ(stored, scan_tokens(translated.data(), piece.size(), want)) << round;
            ASSERT_EQ(bytes, raw.size()) << round;
        }
        ASSERT_STREQ(got.latitude1, want.latitude1) << round;
        ASSERT_STREQ(got.longitude1, want.longitude1) << round;
        ASSERT_STREQ(got.latitude2, want.latitude2) << round;
        ASSERT_STREQ(got.longitude2, want.longitude2) << round;
    }
}

} // namespace
} // namespace tarvek
