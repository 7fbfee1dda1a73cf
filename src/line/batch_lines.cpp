#include "line/batch_lines.hpp"

#include "coords/coords.hpp"
#include "geo/vector_solution.hpp"
#include "line/line_scan.hpp"

#include <array>

namespace tarvek {

// Set by test builds only.
bool test_batches_off = false;

bool take_usual_line(LineBatch& batch, const char* line, std::size_t length) {
    // A comment's first token starts with a colon, whatever its layout.
    if (test_batches_off || length < full_width_line_chars || line[0] == ':' ||
        !scan_full_widths(line, batch.lanes[batch.count].reading.texts)) {
        return false;
    }
    ++batch.count;
    return true;
}

void evaluate_batch(LineBatch& batch) {
    PairBatch& pairs = batch.pairs;
    pairs.count = 0;
    // The coordinates of the lanes read the quick way, converted together below.
    std::array<UsualCoords, batch_pairs> coords;
    std::array<bool, batch_pairs> quick{};
    for (std::size_t lane = 0; lane < batch.count; ++lane) {
        CoordReading& reading = batch.lanes[lane].reading;
        const std::size_t k = pairs.count;
        quick[k] = read_usual_texts(reading.texts, coords[k]);
        if (!quick[k]) {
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
    for (std::size_t k = 0; k < pairs.count; ++k) {
        if (quick[k]) {
            const UsualCoords& c = coords[k];
            pairs.lat1[k] = usual_radians(c.seconds[0], c.negative[0]);
            pairs.lon1[k] = usual_radians(c.seconds[1], c.negative[1]);
            pairs.lat2[k] = usual_radians(c.seconds[2], c.negative[2]);
            pairs.lon2[k] = usual_radians(c.seconds[3], c.negative[3]);
        }
    }
    solve_batch(batch.kernel, pairs);
    for (std::size_t k = 0; k < pairs.count; ++k) {
        const std::size_t lane = batch.pair_lanes[k];
        if (pairs.solved[k] == Solved::failed) {
            batch.messages[lane] = computation_error_message;
        } else {
            batch.lanes[lane].result = pairs.results[k];
        }
    }
}

} // namespace tarvek
