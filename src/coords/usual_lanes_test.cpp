#include "coords/usual_lanes.hpp"

#include "coords/coords.hpp"
#include "geo/vector_solution.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>

namespace tarvek {
namespace {

// A text of slot c that is nearly good: digits within or at the bounds, a letter of either
// case, and now and then a byte of any value at any place, one character short or one too many.
std::string nearly_good_text(std::mt19937& random, std::size_t c) {
    const bool latitude = coord_slots[c].degree_digits == 2;
    std::string text;
    switch (random() % 4) {
    case 0: // the bounds and the largest digits
        text = latitude ? (random() % 2 ? "900000" : "900001")
                        : (random() % 2 ? "1800000" : "1795959");
        if (random() % 3 == 0) {
            text = latitude ? "999999" : "9999999";
        }
        break;
    default:
        for (int d = 0; d < coord_slots[c].degree_digits + 4; ++d) {
            text += static_cast<char>('0' + random() % 10);
        }
        break;
    }
    const char* letters = latitude ? "NSns" : "EWew";
    text += letters[random() % 4];
    switch (random() % 8) {
    case 0:
        text[random() % text.size()] = static_cast<char>(1 + random() % 255);
        break;
    case 1:
        text.pop_back();
        break;
    case 2:
        text += static_cast<char>('0' + random() % 10);
        break;
    default:
        break;
    }
    return text;
}

// Each vector kernel reads every lane as the scalar way, read_usual_texts itself, reads it:
// the same lanes quick, and there the same folded words and the same radians bit for bit.
TEST(ReadUsualLanes, EveryKernelReadsAsTheScalarWay) {
    std::mt19937 random(2412);
    std::size_t quick_lanes = 0;
    for (int round = 0; round < 20000; ++round) {
        const std::size_t count = 1 + random() % batch_pairs;
        UsualTextLanes in{};
        for (std::size_t lane = 0; lane < count; ++lane) {
            std::string texts[4];
            for (std::size_t c = 0; c < 4; ++c) {
                texts[c] = nearly_good_text(random, c);
            }
            CoordTexts stored{};
            store_coord_texts(stored, texts[0].c_str(), texts[1].c_str(), texts[2].c_str(),
                              texts[3].c_str());
            // store_coord_texts cuts a text at its longest; a longer one shows as the byte after.
            if (texts[1].size() > longitude_chars) {
                stored.longitude1[longitude_chars] = texts[1][longitude_chars];
            }
            if (texts[3].size() > longitude_chars) {
                stored.longitude2[longitude_chars] = texts[3][longitude_chars];
            }
            put_text_lane(stored, in, lane);
            // The lanes take any words: now and then a byte after a latitude's seven.
            if (random() % 16 == 0) {
                in.words[2 * (random() % 2)][lane] |= std::uint64_t{1 + random() % 255} << 56;
            }
        }
        UsualLaneReadings want;
        read_usual_lanes_scalar(in, count, want);
        for (std::size_t lane = 0; lane < count; ++lane) {
            quick_lanes += want.quick[lane] != 0;
        }
        for (int k = 1; k < vector_kernel_count; ++k) {
            const auto kernel = static_cast<VectorKernel>(k);
            if (!vector_kernel_runs(kernel)) {
                continue;
            }
            UsualLaneReadings got;
            read_usual_lanes(kernel, in, count, got);
            for (std::size_t lane = 0; lane < count; ++lane) {
                ASSERT_EQ(got.quick[lane], want.quick[lane])
                    << vector_kernel_name(kernel) << " round " << round << " lane " << lane;
                if (want.quick[lane] == 0) {
                    continue;
                }
                for (std::size_t c = 0; c < 4; ++c) {
                    ASSERT_EQ(got.folded[c][lane], want.folded[c][lane])
                        << vector_kernel_name(kernel) << " round " << round << " lane " << lane;
                    ASSERT_EQ(
                        std::memcmp(&got.radians[c][lane], &want.radians[c][lane], sizeof(double)),
                        0)
                        << vector_kernel_name(kernel) << " round " << round << " lane " << lane
                        << " slot " << c;
                }
            }
        }
    }
    // Both ways are tried: enough lanes are read the quick way, and enough are not.
    EXPECT_GT(quick_lanes, 1000u);
}

} // namespace
} // namespace tarvek
