// The coordinates of many usual lines read at once, in the lanes of a vector kernel: each lane
// as read_usual_texts and usual_radians read one pair.
#pragma once

#include "base/words.hpp"
#include "coords/coords.hpp"
#include "coords/usual_words.hpp"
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

// The words of a usual line's texts into a lane of UsualTextLanes, as put_text_lane puts its
// texts: a longitude's terminating zero follows its word.
inline void put_text_words(const UsualTextWords& texts, UsualTextLanes& lanes, std::size_t lane) {
    for (std::size_t c = 0; c < coord_slots.size(); ++c) {
        lanes.words[c][lane] = texts.words[c];
    }
    lanes.ends[lane] = 0;
}

// The words of a lane, in slot order.
inline UsualTextWords lane_text_words(const UsualTextLanes& lanes, std::size_t lane) {
    return {
        {lanes.words[0][lane], lanes.words[1][lane], lanes.words[2][lane], lanes.words[3][lane]}};
}

// The texts of a lane of words (those of UsualTextLanes, or the folded ones of
// UsualLaneReadings) that put_text_lane put there from texts of at most eight characters, as a
// scan stores them, or put_text_words: its words, and a longitude's zero behind its word.
inline void get_text_lane(const std::uint64_t (&words)[4][batch_pairs], std::size_t lane,
                          CoordTexts& texts) {
    for (std::size_t c = 0; c < coord_slots.size(); ++c) {
        store_word(slot_text(texts, coord_slots[c]), words[c][lane]);
    }
    texts.longitude1[longitude_chars] = '\0';
    texts.longitude2[longitude_chars] = '\0';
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
