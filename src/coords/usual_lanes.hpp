// The coordinates of many usual lines read at once, in the lanes of a vector kernel: each lane
// as read_usual_texts and usual_radians read one pair.
#pragma once

#include "base/words.hpp"
#include "coords/coords.hpp"
#include "geo/vector_solution.hpp"

#include <cstddef>
#include <cstdint>

namespace tarvek {

// The texts of up to batch_pairs pairs, lane by lane: the first eight bytes of each text as
// load_word gives them, in slot order, and the bytes after the two longitudes' eighth ORed
// together. Lanes past the count up to a whole vector of 8 must be filled too (with anything).
struct UsualTextLanes {
    alignas(64) std::uint64_t words[4][batch_pairs];
    alignas(64) std::uint64_t ends[batch_pairs];
};

// What reading the lanes gave: where a lane's texts are each their longest text and
// read_usual_texts reads them, quick is all ones, folded holds its words with the hemisphere
// letters folded as read_usual_texts folds them and radians its coordinates as usual_radians
// gives them; elsewhere quick is 0 and the rest is unspecified.
struct UsualLaneReadings {
    alignas(64) double radians[4][batch_pairs];
    alignas(64) std::uint64_t folded[4][batch_pairs];
    alignas(64) std::uint64_t quick[batch_pairs];
};

// The words of texts as a lane of UsualTextLanes holds them.
inline void put_text_lane(const CoordTexts& texts, UsualTextLanes& lanes, std::size_t lane) {
    for (std::size_t c = 0; c < coord_slots.size(); ++c) {
        lanes.words[c][lane] =
            load_word(reinterpret_cast<const char*>(&texts) + coord_slots[c].text_offset);
    }
    lanes.ends[lane] = static_cast<unsigned char>(texts.longitude1[longitude_chars]) |
                       static_cast<unsigned char>(texts.longitude2[longitude_chars]);
}

// Reads the first count lanes of in into out, in the lanes of kernel's vectors.
void read_usual_lanes(VectorKernel kernel, const UsualTextLanes& in, std::size_t count,
                      UsualLaneReadings& out);

// The ways of read_usual_lanes, one a kernel. A vector kernel's is defined in a file of its own
// compiled for its instructions; in a build without the vector functions it takes the scalar
// way, read_usual_texts lane by lane.
void read_usual_lanes_scalar(const UsualTextLanes& in, std::size_t count, UsualLaneReadings& out);
void read_usual_lanes_avx2(const UsualTextLanes& in, std::size_t count, UsualLaneReadings& out);
void read_usual_lanes_avx2x8(const UsualTextLanes& in, std::size_t count, UsualLaneReadings& out);
void read_usual_lanes_avx512(const UsualTextLanes& in, std::size_t count, UsualLaneReadings& out);

} // namespace tarvek
