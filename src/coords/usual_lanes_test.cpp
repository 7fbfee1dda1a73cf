#include "coords/usual_lanes.hpp"

#include "base/words.hpp"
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

// Every word of digits of either slot, its hemisphere letter each of the four in turn, read in
// the lanes of every kernel as read_usual_texts reads it: the same lanes quick (those within the
// bounds), and there the same radians bit for bit. A pass a slot: a latitude in both latitudes'
// slots with longitudes of zero, then a longitude in both longitudes' with latitudes of zero,
// so that no lane is refused for the other slot's sake.
TEST(ReadUsualLanes, EveryDigitWord) {
    for (const int digit_count : {6, 7}) {
        const bool latitude = digit_count == 6;
        const char* letters = latitude ? "NSns" : "EWew";
        // The text of the pass and that of the other slots, of zero degrees.
        char text[9] = "00000000";
        char other[9] = "000000N";
        if (latitude) {
            text[7] = '\0';
            std::memcpy(other, "0000000E", 8);
        }
        std::size_t quick_lanes = 0;
        const std::uint64_t other_word = load_word(other);
        for (std::uint64_t first = 0; first < (latitude ? 1000000 : 10000000);
             first += batch_pairs) {
            UsualTextLanes in{};
            bool quick[batch_pairs];
            double radians[batch_pairs][4];
            for (std::size_t lane = 0; lane < batch_pairs; ++lane) {
                text[digit_count] = letters[lane % 4];
                const std::uint64_t word = load_word(text);
                CoordTexts texts{};
                for (std::size_t c = 0; c < 4; ++c) {
                    const bool slot_latitude = coord_slots[c].degree_digits == 2;
                    in.words[c][lane] = slot_latitude == latitude ? word : other_word;
                    store_word(slot_text(texts, coord_slots[c]), in.words[c][lane]);
                }
                UsualCoords coords{};
                quick[lane] = read_usual_texts(texts, coords);
                quick_lanes += quick[lane];
                for (std::size_t c = 0; c < 4; ++c) {
                    radians[lane][c] = usual_radians(coords.seconds[c], coords.negative[c]);
                }
                // The next number's digits.
                for (int d = digit_count - 1; d >= 0 && ++text[d] > '9'; --d) {
                    text[d] = '0';
                }
            }
            for (int k = 1; k < vector_kernel_count; ++k) {
                const auto kernel = static_cast<VectorKernel>(k);
                if (!vector_kernel_runs(kernel)) {
                    continue;
                }
                UsualLaneReadings got;
                read_usual_lanes(kernel, in, batch_pairs, got);
                for (std::size_t lane = 0; lane < batch_pairs; ++lane) {
                    ASSERT_EQ(got.quick[lane] != 0, quick[lane])
                        << vector_kernel_name(kernel) << " number " << first + lane;
                    for (std::size_t c = 0; quick[lane] && c < 4; ++c) {
                        ASSERT_EQ(
                            std::memcmp(&got.radians[c][lane], &radians[lane][c], sizeof(double)),
                            0)
                            << vector_kernel_name(kernel) << " number " << first + lane;
                    }
                }
            }
        }
        // Every word within the bounds: 895963 latitudes and 1795963 longitudes.
        EXPECT_EQ(quick_lanes, latitude ? 895963u : 1795963u);
    }
}

} // namespace
} // namespace tarvek
