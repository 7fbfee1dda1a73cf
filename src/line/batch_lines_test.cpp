#include "line/batch_lines.hpp"

#include "line/evaluate_pair.hpp"
#include "line/line_scan.hpp"
#include "line/result_line.hpp"

#include "base/words.hpp"
#include "decimal/fixed_decimal.hpp"
#include "geo/vector_solution.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace tarvek {
namespace {

// Thirty-three characters: latitudes at 0 to 6 and 17 to 23, longitudes at 8 to 15 and 25 to 32,
// single blanks at 7, 16 and 24. The tests below rely on these positions.
constexpr char usual[] = "302513N 0180655E 321255N 0153155E";

// Emptying the batch first puts an accepted line in lane 0 and keeps repeated calls from filling
// it. The length is passed apart from the string, so a test can claim fewer characters than are
// really there.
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
    int all_ready_rounds = 0;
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
        // A batch all_ready puts its lines at once as put_batch_result puts each.
        std::string each;
        for (std::size_t lane = 0; lane < count && batch->all_ready; ++lane) {
            ASSERT_EQ(batch->messages[lane], nullptr) << lines[lane];
            char line[result_line_bytes];
            each.append(line, static_cast<std::size_t>(
                                  put_batch_result(line, *batch, lane, tail, tail_size) - line));
        }
        if (batch->all_ready) {
            ++all_ready_rounds;
            std::string all(count * result_line_bytes, '\0');
            const std::size_t first = count / 3;
            char* end = put_batch_results(all.data(), *batch, 0, first, tail, tail_size);
            end = put_batch_results(end, *batch, first, count - first, tail, tail_size);
            all.resize(static_cast<std::size_t>(end - all.data()));
            ASSERT_EQ(all, each) << vector_kernel_name(batch->kernel);
            ASSERT_EQ(all.size(), count * (usual_result_chars + tail_size));
        }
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
                << lines[lane] << " " << vector_kernel_name(batch->kernel);
        }
    }
    // Most batches of pairs the quick reading reads are all_ready.
    EXPECT_GT(all_ready_rounds, 500);
}

// The values where a field's text changes: each tenth's rounding boundary about each change
// of width (9.95, 99.95, ... 99999.95), the largest short field and the course's 999.95, the
// course's 0 and 360, a few ties that are doubles (2.25 times ten is 22.5) and some whose
// product only rounds to one (0.05), each with its neighbouring doubles; and what takes the
// exact way: negative values and negative zero, 999999.0 and beyond, NaN and infinities.
std::vector<double> field_edges() {
    std::vector<double> centres = {0.0,
                                   0.05,
                                   0.15,
                                   0.25,
                                   2.25,
                                   0.35,
                                   359.95,
                                   360.0,
                                   999.9,
                                   999.95,
                                   1000.0,
                                   12429.95,
                                   999999.0,
                                   999998.95,
                                   999998.9,
                                   1e300,
                                   4503599627370496.0};
    for (double power = 1; power <= 1e6; power *= 10) {
        centres.push_back(power);
        centres.push_back(power - 0.05);
        centres.push_back(power - 0.5);
    }
    std::vector<double> edges;
    for (const double centre : centres) {
        double below = centre;
        double above = centre;
        edges.push_back(centre);
        for (int step = 0; step < 3; ++step) {
            below = std::nextafter(below, -1.0);
            above = std::nextafter(above, 2e300);
            edges.push_back(below);
            edges.push_back(above);
        }
    }
    for (const double odd :
         {-0.0, -1.0, -0.05, std::numeric_limits<double>::denorm_min(),
          std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
          -std::numeric_limits<double>::infinity()}) {
        edges.push_back(odd);
    }
    return edges;
}

// The line of a result through the scalar formatter and through fields and ready, as
// put_batch_result makes it: the same bytes wherever ready is set.
std::string field_mismatch(const PairResult& result, const UsualFields& fields, bool ready) {
    CoordTexts texts{};
    std::memcpy(texts.latitude1, "302513N", 7);
    std::memcpy(texts.longitude1, "0180655E", 8);
    std::memcpy(texts.latitude2, "321255N", 7);
    std::memcpy(texts.longitude2, "0153155E", 8);
    char tail[8];
    const std::size_t tail_size = result_line_tail(tail);
    char want[result_line_bytes];
    char got[result_line_bytes];
    const std::string wanted(
        want, static_cast<std::size_t>(format_result_line(want, texts, result) - want));
    const std::string usual(
        got, static_cast<std::size_t>(
                 format_usual_result_line(got, texts, result, tail, tail_size) - got));
    if (usual != wanted) {
        return "format_usual_result_line " + usual;
    }
    if (!ready) {
        return "";
    }
    const UsualTextWords words{{load_word(texts.latitude1), load_word(texts.longitude1),
                                load_word(texts.latitude2), load_word(texts.longitude2)}};
    const std::string put(
        got,
        static_cast<std::size_t>(put_usual_result_line(got, words, fields, tail, tail_size) - got));
    return put == wanted ? "" : put + " for " + wanted;
}

// Names the kernels this CPU does not run, which a test of every kernel leaves out.
void say_kernels_not_run() {
    for (int k = 0; k < vector_kernel_count; ++k) {
        if (!vector_kernel_runs(static_cast<VectorKernel>(k))) {
            std::printf("the %s kernel does not run here: not compared\n",
                        vector_kernel_name(static_cast<VectorKernel>(k)));
        }
    }
}

// Each kernel's lines against the scalar formatter's, with the edges in each of the four
// fields among random values, and whether it is ready against the scalar kernel's: a result it
// declines as the scalar one declines it, an odd count of results and every count up to a batch.
TEST(UsualFields, EveryKernelAsTheScalarFormatterAtTheEdges) {
    std::mt19937_64 random(24);
    const std::vector<double> edges = field_edges();
    for (int round = 0; round < 3000; ++round) {
        std::array<PairResult, batch_pairs> results{};
        for (PairResult& r : results) {
            double* values[4] = {&r.miles, &r.nautical_miles, &r.kilometres, &r.course};
            for (double* value : values) {
                const auto pick = random() % 4;
                *value = pick == 0   ? edges[random() % edges.size()]
                         : pick == 1 ? static_cast<double>(random() % 10000000) / 10 + 0.05
                         : pick == 2 ? static_cast<double>(random() % 100000) / 16
                                     : std::ldexp(static_cast<double>(random() >> 11), -33);
            }
            if (random() % 2 == 0) {
                r.course = std::fmod(std::fabs(r.course), 1100.0);
            }
        }
        const std::size_t count = 1 + random() % batch_pairs;
        std::array<UsualFields, batch_pairs> want{};
        std::array<bool, batch_pairs> want_ready{};
        usual_fields_scalar(results.data(), count, want.data(), want_ready.data());
        for (int k = 0; k < vector_kernel_count; ++k) {
            const auto kernel = static_cast<VectorKernel>(k);
            if (!vector_kernel_runs(kernel)) {
                continue;
            }
            std::array<UsualFields, batch_pairs> got{};
            std::array<bool, batch_pairs> ready{};
            usual_fields(kernel, results.data(), count, got.data(), ready.data());
            for (std::size_t lane = 0; lane < count; ++lane) {
                const PairResult& r = results[lane];
                ASSERT_EQ(ready[lane], want_ready[lane])
                    << vector_kernel_name(kernel) << " " << r.miles << " " << r.nautical_miles
                    << " " << r.kilometres << " " << r.course;
                ASSERT_EQ(field_mismatch(r, got[lane], ready[lane]), "")
                    << vector_kernel_name(kernel) << " lane " << lane;
            }
        }
    }
    say_kernels_not_run();
}

// Every field below 999999.0 through each kernel, in each of the four fields (the course's
// below 1000.0 only), against the scalar kernel's fields, which are the scalar formatter's
// words (short_field_word, which the formatter's tests hold to printf's).
TEST(UsualFields, EveryShortFieldInEveryKernel) {
    std::array<PairResult, batch_pairs> results{};
    std::array<UsualFields, batch_pairs> want{};
    std::array<UsualFields, batch_pairs> got{};
    std::array<bool, batch_pairs> ready{};
    for (std::uint32_t first = 0; first < 9999990; first += batch_pairs) {
        for (std::size_t lane = 0; lane < batch_pairs; ++lane) {
            const auto tenths =
                std::min<std::uint32_t>(first + static_cast<std::uint32_t>(lane), 9999989);
            const double value = tenths / 10.0;
            results[lane] = {value, value, (9999989 - tenths) / 10.0, (tenths % 10000) / 10.0};
        }
        usual_fields_scalar(results.data(), batch_pairs, want.data(), ready.data());
        for (int k = 1; k < vector_kernel_count; ++k) {
            const auto kernel = static_cast<VectorKernel>(k);
            if (!vector_kernel_runs(kernel)) {
                continue;
            }
            ready = {};
            usual_fields(kernel, results.data(), batch_pairs, got.data(), ready.data());
            for (std::size_t lane = 0; lane < batch_pairs; ++lane) {
                ASSERT_TRUE(ready[lane])
                    << vector_kernel_name(kernel) << " " << results[lane].miles;
                ASSERT_EQ(std::memcmp(&got[lane], &want[lane], sizeof want[lane]), 0)
                    << vector_kernel_name(kernel) << " " << results[lane].miles;
            }
        }
    }
    say_kernels_not_run();
}

// A batch's lines as the line driver hands them out: all at once where the batch is all_ready,
// else lane by lane.
std::string batch_output(const LineBatch& batch) {
    char tail[8];
    const std::size_t tail_size = result_line_tail(tail);
    std::string out(batch.count * result_line_bytes, '\0');
    char* end = out.data();
    if (batch.all_ready) {
        end = put_batch_results(end, batch, 0, batch.count, tail, tail_size);
    } else {
        for (std::size_t lane = 0; lane < batch.count; ++lane) {
            end = put_batch_result(end, batch, lane, tail, tail_size);
        }
    }
    out.resize(static_cast<std::size_t>(end - out.data()));
    return out;
}

// A tie in the last digit of any field is printed the exact way, in a batch whose every other
// lane is ready. No pair gives such a result: the test puts it among a batch's solved results.
TEST(EvaluateBatch, ATieInAnyFieldTakesTheExactWay) {
    const auto batch = std::make_unique<LineBatch>();
    CoordTexts texts;
    ASSERT_EQ(scan_pair_line(usual, 33, texts), 4);
    for (int k = 0; k < vector_kernel_count; ++k) {
        const auto kernel = static_cast<VectorKernel>(k);
        if (!vector_kernel_runs(kernel)) {
            continue;
        }
        // 2.25 and 0.25 times ten are ties; 0.05 times ten rounds to one.
        for (const auto& [field, tie] :
             {std::pair{&PairResult::miles, 2.25}, std::pair{&PairResult::nautical_miles, 0.05},
              std::pair{&PairResult::kilometres, 1234.75}, std::pair{&PairResult::course, 0.25}}) {
            batch->count = 0;
            batch->kernel = kernel;
            for (std::size_t lane = 0; lane < batch_pairs; ++lane) {
                ASSERT_TRUE(take_usual_line(*batch, usual, 33));
            }
            evaluate_batch(*batch);
            ASSERT_TRUE(batch->all_ready);
            constexpr std::size_t tie_lane = 17;
            PairResult& result = batch->pairs.results[batch->result_pairs[tie_lane]];
            result.*field = tie;
            finish_batch(*batch, kernel, true);
            std::string want;
            for (std::size_t lane = 0; lane < batch_pairs; ++lane) {
                char line[result_line_bytes];
                want.append(line,
                            static_cast<std::size_t>(
                                format_result_line(line, texts, lane_result(*batch, lane)) - line));
            }
            ASSERT_EQ(batch_output(*batch), want) << vector_kernel_name(kernel) << " " << tie;
        }
    }
    say_kernels_not_run();
}

} // namespace
} // namespace tarvek
