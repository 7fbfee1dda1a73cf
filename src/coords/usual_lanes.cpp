/*
 * Reads batches of coordinate texts, either one lane at a time through read_usual_texts or in
 * whole vectors, as the caller's kernel selects. The scalar way rebuilds each lane's text buffers
 * from its words, so both ways share one input and output layout.
 */
#include "coords/usual_lanes.hpp"

#include "base/words.hpp"
#include "coords/coords.hpp"

#include <cstddef>
#include <cstdint>

namespace tarvek {

void read_usual_lanes_scalar(const UsualTextLanes& in, std::size_t count, UsualLaneReadings& out) {
    for (std::size_t lane = 0; lane < count; ++lane) {
        CoordTexts texts{};
        for (std::size_t c = 0; c < coord_slots.size(); ++c) {
            store_word(slot_text(texts, coord_slots[c]), in.words[c][lane]);
        }
        // The word stores end at a longitude's eighth byte; one nonzero mark here stands for an
        // overlong text in either longitude.
        texts.longitude1[longitude_chars] = static_cast<char>(in.ends[lane] != 0);
        // read_usual_texts takes texts of their longest length alone.
        const bool full_width = texts.latitude1[latitude_chars] == '\0' &&
                                texts.latitude2[latitude_chars] == '\0' &&
                                texts.longitude1[longitude_chars] == '\0';
        UsualCoords coords{};
        const bool quick = full_width && read_usual_texts(texts, coords);
        out.quick[lane] = quick ? ~std::uint64_t{0} : 0;
        for (std::size_t c = 0; c < coord_slots.size(); ++c) {
            // Loaded only after read_usual_texts, which folds the letters in place.
            out.folded[c][lane] = load_word(slot_text(texts, coord_slots[c]));
            out.radians[c][lane] =
                quick ? usual_radians(coords.seconds[c], coords.negative[c]) : 0.0;
        }
    }
}

// With count 5, an eight-lane kernel also reads and writes lanes 5 to 7; the scalar way stops at
// 5.
void read_usual_lanes(VectorKernel kernel, const UsualTextLanes& in, std::size_t count,
                      UsualLaneReadings& out) {
    kernel_way<void(const UsualTextLanes&, std::size_t, UsualLaneReadings&)>(
        kernel, read_usual_lanes_scalar, read_usual_lanes_avx2, read_usual_lanes_avx2x8,
        read_usual_lanes_avx512)(in, count, out);
}

} // namespace tarvek
