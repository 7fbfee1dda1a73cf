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
    UsualTextWords words;
    // A comment's first token starts with a colon, whatever its layout.
    if (batch.off || length < full_width_line_chars || line[0] == ':' ||
        !scan_full_width_words(line, words)) {
        return false;
    }
    put_text_words(words, batch.texts, batch.count);
    ++batch.count;
    return true;
}

std::size_t take_usual_lines(LineBatch& batch, const char* text, std::size_t most) {
    if (batch.off) {
        return 0;
    }
    const std::size_t first = batch.count;
    const std::size_t room = std::min(most, batch_pairs - first);
    std::size_t taken = 0;
    for (; taken < room; ++taken) {
        const char* const line = text + taken * usual_line_bytes;
        UsualTextWords words;
        // A comment's first token starts with a colon, whatever its layout.
        if (line[full_width_line_chars] != '\n' || line[0] == ':' ||
            !scan_full_width_words(line, words)) {
            break;
        }
        put_text_words(words, batch.texts, first + taken);
    }
    batch.count = first + taken;
    return taken;
}

[[gnu::noinline]] char* put_exact_result(char* out, const LineBatch& batch, std::size_t lane) {
    CoordTexts texts;
    get_text_lane(batch_text_words(batch, lane), lane, texts);
    return format_result_line(out, texts, lane_result(batch, lane));
}

void evaluate_batch(LineBatch& batch) {
    PairBatch& pairs = batch.pairs;
    pairs.count = 0;
    // Every lane read the quick way at once; a lane it declines is read the slow way, which
    // tells its message where it has one. The lanes past the count up to a whole vector read
    // the first lane's texts.
    UsualTextLanes& texts = batch.texts;
    const std::size_t lanes = std::min(batch_pairs, (batch.count + 7) / 8 * 8);
    for (std::size_t lane = batch.count; lane < lanes; ++lane) {
        put_text_words(lane_text_words(texts, 0), texts, lane);
        texts.ends[lane] = texts.ends[0];
    }
    UsualLaneReadings& read = batch.read;
    read_usual_lanes(batch.kernel, texts, batch.count, read);
    std::uint64_t all_quick = ~std::uint64_t{0};
    for (std::size_t lane = 0; lane < batch.count; ++lane) {
        all_quick &= read.quick[lane];
    }
    if (all_quick != 0) {
        // Nearly every batch of a file of pairs: each lane's pair in its place.
        for (std::size_t lane = 0; lane < batch.count; ++lane) {
            pairs.lat1[lane] = read.radians[0][lane];
            pairs.lon1[lane] = read.radians[1][lane];
            pairs.lat2[lane] = read.radians[2][lane];
            pairs.lon2[lane] = read.radians[3][lane];
            batch.messages[lane] = nullptr;
            batch.pair_lanes[lane] = lane;
        }
        pairs.count = batch.count;
    }
    for (std::size_t lane = 0; lane < batch.count && all_quick == 0; ++lane) {
        const std::size_t k = pairs.count;
        if (read.quick[lane] != 0) {
            pairs.lat1[k] = read.radians[0][lane];
            pairs.lon1[k] = read.radians[1][lane];
            pairs.lat2[k] = read.radians[2][lane];
            pairs.lon2[k] = read.radians[3][lane];
        } else {
            CoordReading& reading = batch.lanes[lane].reading;
            get_text_lane(texts.words, lane, reading.texts);
            if (read_slots(reading) == 0) {
                batch.messages[lane] = reading.error_message;
                continue;
            }
            // Folded.
            put_text_lane(reading.texts, texts, lane);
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
    finish_batch(batch, kernel, all_quick != 0);
}

void finish_batch(LineBatch& batch, VectorKernel kernel, bool all_quick) {
    PairBatch& pairs = batch.pairs;
    // The fields of every pair at once; a failed pair has none to print.
    usual_fields(kernel, pairs.results, pairs.count, batch.fields.data(),
                 batch.fields_ready.data());
    bool all_ready = all_quick;
    for (std::size_t k = 0; k < pairs.count; ++k) {
        const std::size_t lane = batch.pair_lanes[k];
        all_ready = all_ready && batch.fields_ready[k];
        if (pairs.solved[k] == Solved::failed) {
            batch.messages[lane] = computation_error_message;
            all_ready = false;
            continue;
        }
        batch.result_pairs[lane] = k;
    }
    batch.all_ready = all_ready;
}

} // namespace tarvek
