#include "line/batch_lines.hpp"

#include "base/words.hpp"
#include "coords/coords.hpp"
#include "coords/usual_lanes.hpp"
#include "geo/vector_solution.hpp"
#include "line/line_scan.hpp"

#include "decimal/fixed_decimal.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace tarvek {

// Set by test builds only.
bool test_batches_off = false;

namespace {

// Below this many pairs a batch takes the scalar kernel.
constexpr std::size_t smallest_vector_batch = 8;

} // namespace

bool take_usual_line(LineBatch& batch, const char* line, std::size_t length) {
    // A comment's first token starts with a colon, whatever its layout.
    if (batch.off || length < full_width_line_chars || line[0] == ':' ||
        !scan_full_widths(line, batch.lanes[batch.count].reading.texts)) {
        return false;
    }
    ++batch.count;
    return true;
}

char* put_batch_result(char* out, const LineBatch& batch, std::size_t lane, const char* tail,
                       std::size_t tail_size) {
    const PairReading& pair = batch.lanes[lane];
    const std::size_t k = batch.result_pairs[lane];
    if (batch.fields_ready[k]) {
        return put_usual_result_line(out, pair.reading.texts, batch.fields[k], tail, tail_size);
    }
    return format_result_line(out, pair.reading.texts, batch.pairs.results[k]);
}

void evaluate_batch(LineBatch& batch) {
    PairBatch& pairs = batch.pairs;
    pairs.count = 0;
    // Every lane read the quick way at once; a lane it declines is read the slow way, which
    // tells its message where it has one.
    UsualTextLanes texts;
    const std::size_t lanes = std::min(batch_pairs, (batch.count + 7) / 8 * 8);
    for (std::size_t lane = 0; lane < lanes; ++lane) {
        put_text_lane(batch.lanes[lane < batch.count ? lane : 0].reading.texts, texts, lane);
    }
    UsualLaneReadings read;
    read_usual_lanes(batch.kernel, texts, batch.count, read);
    for (std::size_t lane = 0; lane < batch.count; ++lane) {
        CoordReading& reading = batch.lanes[lane].reading;
        const std::size_t k = pairs.count;
        if (read.quick[lane] != 0) {
            // Folding changes a text only where it has a lower-case letter, which is rare.
            std::uint64_t changed = 0;
            for (std::size_t c = 0; c < coord_slots.size(); ++c) {
                changed |= read.folded[c][lane] ^ texts.words[c][lane];
            }
            if (changed != 0) [[unlikely]] {
                for (std::size_t c = 0; c < coord_slots.size(); ++c) {
                    store_word(slot_text(reading.texts, coord_slots[c]), read.folded[c][lane]);
                }
            }
            pairs.lat1[k] = read.radians[0][lane];
            pairs.lon1[k] = read.radians[1][lane];
            pairs.lat2[k] = read.radians[2][lane];
            pairs.lon2[k] = read.radians[3][lane];
        } else {
            if (read_slots(reading) == 0) {
                batch.messages[lane] = reading.error_message;
                continue;
            }
            const PointPair& p = reading.point_pair;
            pairs.lat1[k] = p.lat1;
            pairs.lon1[k] = p.lon1;
            pairs.lat2[k] = p.lat2;
            pairs.lon2[k] = p.lon2;
        }
        batch.messages[lane] = nullptr;
        batch.pair_lanes[k] = lane;
        ++pairs.count;
    }
    // A few pairs are quicker one by one than in a vector's lanes, most of them empty.
    const VectorKernel kernel =
        pairs.count >= smallest_vector_batch ? batch.kernel : VectorKernel::scalar;
    solve_batch(kernel, pairs);
    // The fields of every pair at once; a failed pair has none to print.
    usual_fields(kernel, pairs.results, pairs.count, batch.fields.data(),
                 batch.fields_ready.data());
    for (std::size_t k = 0; k < pairs.count; ++k) {
        const std::size_t lane = batch.pair_lanes[k];
        if (pairs.solved[k] == Solved::failed) {
            batch.messages[lane] = computation_error_message;
            continue;
        }
        batch.result_pairs[lane] = k;
    }
}

} // namespace tarvek
