#include "line/batch_lines.hpp"

#include "line/evaluate_pair.hpp"
#include "line/line_scan.hpp"
#include "line/result_line.hpp"

#include "decimal/fixed_decimal.hpp"
#include "geo/vector_solution.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <string>

namespace tarvek {
namespace {

constexpr char usual[] = "302513N 0180655E 321255N 0153155E";

bool takes(LineBatch& batch, const std::string& line, std::size_t length) {
    batch.count = 0;
    return take_usual_line(batch, line.data(), length);
}

// A batch takes exactly the lines of the usual layout and reads no further than their 33rd
// character: what stands behind a line's length, a line feed or zero byte among the first 33,
// and a comment of that layout all keep a line out.
TEST(TakeUsualLine, TakesTheUsualLayoutAndNothingElse) {
    const auto batch = std::make_unique<LineBatch>();
    EXPECT_TRUE(takes(*batch, usual, 33));
    CoordTexts texts;
    get_text_lane(batch->texts.words, 0, texts);
    EXPECT_STREQ(texts.latitude1, "302513N");
    EXPECT_STREQ(texts.longitude2, "0153155E");
    EXPECT_TRUE(takes(*batch, std::string(usual) + "\n", 34));
    EXPECT_TRUE(takes(*batch, std::string(usual) + "garbage 1 2 3", 46));
    EXPECT_TRUE(takes(*batch, "302513n 0180655e 321255s 0153155w", 33));
    // The bytes of a usual line stand behind a shorter one.
    for (std::size_t length = 0; length < 33; ++length) {
        EXPECT_FALSE(takes(*batch, usual, length)) << length;
    }
    for (std::size_t at = 0; at < 33; ++at) {
        for (const char c : {'\n', '\0', '\r', '\t', ' ', '\x80'}) {
            std::string line = usual;
            line[at] = c;
            const bool blank_for_blank = c == ' ' && (at == 7 || at == 16 || at == 24);
            EXPECT_EQ(takes(*batch, line, 33), blank_for_blank) << at << " " << int{c};
        }
    }
    std::string comment = usual;
    comment[0] = ':';
    EXPECT_FALSE(takes(*batch, comment, 33));
}

// Each lane's result line as evaluate_pair and format_result_line make it, on lines of the
// usual layout with random digits and letters (good pairs, bad ones, out-of-bounds ones, and
// letters that fold), taken by the usual layout's scan or, with a blank before them or a
// letter beyond ASCII, as pairs of another layout: every way a lane's texts take into and out
// of the kernels' layout. Every other batch holds only pairs the quick reading reads, some
// of them to fold, and batches of every size.
TEST(EvaluateBatch, EachLaneAsEvaluatePairGivesIt) {
    std::mt19937 random(24);
    const auto batch = std::make_unique<LineBatch>();
    char tail[8];
    const std::size_t tail_size = result_line_tail(tail);
    for (int round = 0; round < 2000; ++round) {
        batch->count = 0;
        const bool all_quick = round % 2 == 1;
        const std::size_t count = round % 4 < 2 ? batch_pairs : 1 + random() % batch_pairs;
        std::string lines[batch_pairs];
        for (std::size_t lane = 0; lane < count; ++lane) {
            std::string line = usual;
            for (const std::size_t at : {0,  1,  2,  3,  4,  5,  8,  9,  10, 11, 12, 13, 14,
                                         17, 18, 19, 20, 21, 22, 25, 26, 27, 28, 29, 30, 31}) {
                // Mostly digits that keep a coordinate in bounds.
                const bool first = at == 0 || at == 8 || at == 17 || at == 25;
                line[at] = static_cast<char>('0' + random() % (first ? 2 - all_quick : 10));
            }
            for (const std::size_t at : {6, 15, 23, 32}) {
                // 0x8A folds into E.
                const bool latitude = at == 6 || at == 23;
                line[at] = all_quick ? (latitude ? "NSns" : "EWew")[random() % 4]
                                     : "NSEWnsewX\x8a"[random() % 10];
            }
            if (random() % 8 == 0) {
                line = " " + line;
            }
            lines[lane] = line;
            char buffer[scan_buffer_bytes] = {};
            std::memcpy(buffer, line.c_str(), line.size() + 1);
            if (!take_usual_line(*batch, buffer, line.size())) {
                ASSERT_EQ(scan_pair_line(buffer, line.size(), batch->lanes[lane].reading.texts), 4);
                take_scanned_pair(*batch);
            }
        }
        batch->kernel = static_cast<VectorKernel>(round % vector_kernel_count);
        if (!vector_kernel_runs(batch->kernel)) {
            batch->kernel = VectorKernel::scalar;
        }
        evaluate_batch(*batch);
        for (std::size_t lane = 0; lane < count; ++lane) {
            PairReading one;
            char buffer[scan_buffer_bytes] = {};
            std::memcpy(buffer, lines[lane].c_str(), lines[lane].size() + 1);
            scan_pair_line(buffer, lines[lane].size(), one.reading.texts);
            const int good = evaluate_pair(one);
            const char* message = batch->messages[lane];
            ASSERT_EQ(message == nullptr, good == 1) << lines[lane];
            if (good == 0) {
                EXPECT_STREQ(message, one.reading.error_message) << lines[lane];
                continue;
            }
            char want[result_line_bytes];
            char got[result_line_bytes];
            char* want_end = format_result_line(want, one.reading.texts, one.result);
            const char* got_end = put_batch_result(got, *batch, lane, tail, tail_size);
            ASSERT_EQ(std::string(got, static_cast<std::size_t>(got_end - got)),
                      std::string(want, static_cast<std::size_t>(want_end - want)))
                << lines[lane];
        }
    }
}

// Each kernel's fields against the words of short_field_tenths and short_field_word, on the
// values where either might slip: ties in the last digit, negative zero and negative values,
// 999999.0 and the values about it, a course of 1000.0, NaN, infinities and random values.
TEST(UsualFields, EveryKernelAsTheScalarOne) {
    std::mt19937_64 random(24);
    const double edges[] = {0.0,
                            -0.0,
                            0.05,
                            0.25,
                            0.15,
                            99.95,
                            999.95,
                            999.94,
                            1000.0,
                            999999.0,
                            999998.95,
                            999998.96,
                            1e300,
                            -1.0,
                            std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::infinity(),
                            12429.95,
                            359.95,
                            360.0};
    for (int round = 0; round < 2000; ++round) {
        FieldValues in{};
        for (auto& field : in.values) {
            for (double& value : field) {
                const auto pick = random() % 4;
                value = pick == 0   ? edges[random() % std::size(edges)]
                        : pick == 1 ? static_cast<double>(random() % 10000000) / 10 + 0.05
                        : pick == 2 ? static_cast<double>(random() % 100000) / 16
                                    : std::ldexp(static_cast<double>(random() >> 11), -33);
            }
        }
        const std::size_t count = 1 + random() % batch_pairs;
        std::array<UsualFields, batch_pairs> want{};
        std::array<bool, batch_pairs> want_ready{};
        for (std::size_t k = 0; k < count; ++k) {
            bool ready = true;
            for (int f = 0; f < 4; ++f) {
                const std::int64_t tenths = short_field_tenths(in.values[f][k]);
                ready = ready && tenths >= 0 && (f < 3 || tenths < 10000);
                if (tenths >= 0) {
                    want[k].words[f] =
                        fixed1_detail::short_field_word(static_cast<std::uint32_t>(tenths));
                }
            }
            want_ready[k] = ready;
        }
        for (int k = 0; k < vector_kernel_count; ++k) {
            const auto kernel = static_cast<VectorKernel>(k);
            if (!vector_kernel_runs(kernel)) {
                continue;
            }
            std::array<UsualFields, batch_pairs> got{};
            std::array<bool, batch_pairs> got_ready{};
            usual_fields(kernel, in, count, got.data(), got_ready.data());
            for (std::size_t lane = 0; lane < count; ++lane) {
                ASSERT_EQ(got_ready[lane], want_ready[lane])
                    << vector_kernel_name(kernel) << " " << in.values[0][lane] << " "
                    << in.values[1][lane] << " " << in.values[2][lane] << " " << in.values[3][lane];
                if (want_ready[lane]) {
                    ASSERT_EQ(std::memcmp(&got[lane], &want[lane], sizeof want[lane]), 0)
                        << vector_kernel_name(kernel) << " lane " << lane;
                }
            }
        }
    }
}

// Every field below 999999.0 through each kernel, in each of the four fields (the course's
// below 1000.0 only).
TEST(UsualFields, EveryShortFieldInEveryKernel) {
    for (int k = 0; k < vector_kernel_count; ++k) {
        const auto kernel = static_cast<VectorKernel>(k);
        if (!vector_kernel_runs(kernel)) {
            continue;
        }
        FieldValues in{};
        std::array<UsualFields, batch_pairs> got{};
        std::array<bool, batch_pairs> ready{};
        // From 999999.0 on a field takes the exact way.
        for (std::uint32_t first = 0; first + batch_pairs <= 9999990; first += batch_pairs) {
            for (std::size_t lane = 0; lane < batch_pairs; ++lane) {
                const double value = (first + static_cast<std::uint32_t>(lane)) / 10.0;
                in.values[0][lane] = value;
                in.values[1][lane] = value;
                in.values[2][lane] = value;
                in.values[3][lane] = value < 1000.0 ? value : 0.0;
            }
            usual_fields(kernel, in, batch_pairs, got.data(), ready.data());
            for (std::size_t lane = 0; lane < batch_pairs; ++lane) {
                const auto tenths = first + static_cast<std::uint32_t>(lane);
                ASSERT_TRUE(ready[lane]) << vector_kernel_name(kernel) << " " << tenths;
                for (int f = 0; f < 3; ++f) {
                    ASSERT_EQ(got[lane].words[f], fixed1_detail::short_field_word(tenths))
                        << vector_kernel_name(kernel) << " " << tenths;
                }
            }
        }
    }
}

} // namespace
} // namespace tarvek
