// Usual lines evaluated many at a time: a batch of lines of the usual layout, whose pairs are
// read one by one and solved together (vector_solution.hpp). Every line of another kind, and
// every line of the reference build, goes through evaluate_line as before; a caller empties
// its batch before such a line, so that both streams keep the order of the lines.
#pragma once

#include "coords/usual_lanes.hpp"
#include "geo/vector_solution.hpp"
#include "line/evaluate_pair.hpp"
#include "line/result_line.hpp"
#include "line/usual_fields.hpp"

#include <array>
#include <cstddef>
#include <cstdint>

namespace tarvek {

// Test builds turn the batches off: every line then goes through evaluate_line, the loop as
// it was before the batches, for the tests to compare the batches with.
extern bool test_batches_off;

// The lines of one batch, in input order, and what evaluating them gave. Owned by whoever
// reads the lines: the one-thread loop's frame, a worker's stack.
struct LineBatch {
    VectorKernel kernel = chosen_vector_kernel();
    // Read once: a global read for every line would share a cache line with what the threads
    // write. Where no vector kernel runs, a batch only costs: the lines go one by one, unless a
    // test forces the scalar kernel to compare it.
    bool off = test_batches_off || (kernel == VectorKernel::scalar && forced_vector_kernel < 0);
    std::size_t count = 0;
    // The texts of the pairs in the kernels' layout: a usual line's words as the scan takes them
    // from where the line lies, any other pair's from the texts its scan stored in its lane.
    // After evaluate_batch, those of a lane the quick reading declined are folded, and its
    // PairReading holds them too.
    UsualTextLanes texts;
    // After evaluate_batch: the quick reading of the texts, their words folded where it read
    // them; the result lines' texts are formatted from the same words.
    UsualLaneReadings read;
    std::array<PairReading, batch_pairs> lanes;
    // After evaluate_batch: each lane's message, or nullptr where it has a result.
    std::array<const char*, batch_pairs> messages{};
    PairBatch pairs;
    // After evaluate_batch: the fields of each result in pairs, where they are short (ready).
    std::array<UsualFields, batch_pairs> fields;
    std::array<bool, batch_pairs> fields_ready{};
    std::array<std::size_t, batch_pairs> pair_lanes{}; // the lane of each pair in pairs
    // After evaluate_batch: the pair in pairs of each lane with a result; its result is there.
    std::array<std::size_t, batch_pairs> result_pairs{};
    // After evaluate_batch: every lane read the quick way, each its own pair, solved, with
    // fields ready: nearly every batch of a file of pairs (put_batch_results).
    bool all_ready = false;
};

// Takes line, whose first length characters can be read, into the batch, which must not be
// full, when it is a line of the usual layout that is no comment: the words of its texts, as
// the scan takes them, straight into the batch's texts. Reads at most the first 33 characters.
// Returns false, the batch unchanged, for every other line, and for every line in the builds
// without batches.
bool take_usual_line(LineBatch& batch, const char* line, std::size_t length);

// Takes the usual lines that follow each other at text, each of usual_line_bytes, up to most
// of them and as many as the batch has room for, as take_usual_line takes each; stops at the
// first line of any other kind. Returns how many it took: none where batches are off and in
// the builds without them.
std::size_t take_usual_lines(LineBatch& batch, const char* text, std::size_t most);

// Takes a pair of another layout, whose texts its scan stored in the batch's next lane, into
// the batch, which must not be full.
inline void take_scanned_pair(LineBatch& batch) {
    put_text_lane(batch.lanes[batch.count].reading.texts, batch.texts, batch.count);
    ++batch.count;
}

inline bool batch_full(const LineBatch& batch) {
    return batch.count == batch_pairs;
}

// Evaluates the lines of the batch, each as evaluate_pair would: its message, or its result
// (in pairs, at result_pairs) with its texts folded. The count stays; the caller hands out the
// lanes in order and empties the batch.
void evaluate_batch(LineBatch& batch);

// The end of evaluate_batch, once the batch's pairs are solved by kernel: the fields of every
// result, each lane's result or message, and all_ready, where all_quick tells that the quick
// reading read every lane, each into its own pair. Apart so that the tests can hand it results
// no pair of this Earth gives, such as a tie in a field's last digit.
void finish_batch(LineBatch& batch, VectorKernel kernel, bool all_quick);

// The result of lane, a lane with a result, after evaluate_batch.
inline const PairResult& lane_result(const LineBatch& batch, std::size_t lane) {
    return batch.pairs.results[batch.result_pairs[lane]];
}

// The words of a lane's texts after evaluate_batch, folded: the quick reading's, or where it
// declined the lane, those the slow reading folded.
inline const std::uint64_t (&batch_text_words(const LineBatch& batch,
                                              std::size_t lane))[4][batch_pairs] {
    return batch.read.quick[lane] != 0 ? batch.read.folded : batch.texts.words;
}

// The result line of a lane whose fields go the exact way: its texts out of the lanes. Out of
// line: its texts' frame would cost every lane.
char* put_exact_result(char* out, const LineBatch& batch, std::size_t lane);

// The result line of lane, a lane with a result, as format_result_line writes it; tail and
// tail_size as result_line_tail gives them. Returns the end. Inline, so that a line of short
// fields costs its sink no call.
inline char* put_batch_result(char* out, const LineBatch& batch, std::size_t lane, const char* tail,
                              std::size_t tail_size) {
    const std::size_t k = batch.result_pairs[lane];
    if (batch.fields_ready[k]) [[likely]] {
        const auto& words = batch_text_words(batch, lane);
        out = put_usual_texts(out, words[0][lane], words[1][lane], words[2][lane], words[3][lane]);
        return put_usual_fields(out, batch.fields[k], tail, tail_size);
    }
    return put_exact_result(out, batch, lane);
}

// The bytes of each result line of a batch that is all_ready: texts and fields at fixed places.
constexpr std::size_t usual_result_chars = usual_fields_at + sizeof(UsualFields);

// put_batch_result for the count lanes from first of a batch that is all_ready, one line after
// another: no lane's test, no call. Returns the end.
inline char* put_batch_results(char* out, const LineBatch& batch, std::size_t first,
                               std::size_t count, const char* tail, std::size_t tail_size) {
    const auto& words = batch.read.folded;
    for (std::size_t lane = first; lane < first + count; ++lane) {
        out = put_usual_texts(out, words[0][lane], words[1][lane], words[2][lane], words[3][lane]);
        out = put_usual_fields(out, batch.fields[lane], tail, tail_size);
    }
    return out;
}

} // namespace tarvek
