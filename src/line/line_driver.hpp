// The way of a line, once for every reader of lines: the one-thread loop, which reads the pieces
// from the file, and the workers, which cut them from a chunk's text. The driver numbers each
// piece, holds the usual lines and those between them in a batch, evaluates every other line
// as it comes, and hands each line's outcome to a sink in input order: the console's, which
// prints it, or a chunk's, which keeps it in memory.
#pragma once

#include "line/batch_lines.hpp"
#include "line/mixed_batch.hpp"
#include "line/pair_line.hpp"
#include "line/result_line.hpp"

#include <algorithm>
#include <array>
#include <cstddef>

namespace tarvek {

// A sink takes what the lines give, each call returning false to stop:
//   echo(text, size), error(number, message), result(pair): the outcome of a line, numbered
//     from 1 with the lines before the driver's first;
//   lane(batch, lane, tail, tail_size): the result of a pair of an evaluated batch
//     (put_batch_result);
//   lanes(batch, count, tail, tail_size): lane for each of the first count lanes in turn, of a
//     batch of pairs alone that is all_ready (put_batch_results); returns how many it took
//     before one would have returned false, or count;
//   before_held(): before each other line of a batch;
//   end_batch(): after the lines of a batch;
//   room_for(lines): whether the output has room for what lines more lines can give;
//   takes_more(): after a batch handed out to make room, whether to go on.
template <typename Sink> class LineDriver {
  public:
    // lines is the number of the line before the first.
    LineDriver(Sink& sink, int echo, unsigned long long lines = 0)
        : sink_(sink), echo_(echo), lines_(lines) {}

    LineDriver(const LineDriver&) = delete;
    LineDriver& operator=(const LineDriver&) = delete;

    // Takes the next piece, of length characters at text, where the reader has it: a zero byte
    // or text[length] ends it, and scan_buffer_bytes from text on can be read, whatever they
    // hold past its end (the reader's block, a chunk's text or a line buffer, each with its
    // slack); place is where the caller has it, to go back to. False when the sink stopped: then
    // the lines from the one at stopped_place() on are not handed out, and lines() counts those
    // before it.
    bool take(const char* text, std::size_t length, std::size_t place = 0) {
        if (!sink_.room_for(mixed_.lines + 1) || !room_for_line(mixed_, length)) {
            if (!hand_out()) {
                return false;
            }
            if (!sink_.takes_more()) {
                stopped_ = place;
                return false;
            }
        }
        const unsigned long long number = lines_ + 1;
        // A batch's lines are numbered from its first.
        first_ = mixed_.lines == 0 ? number : first_;
        // Every line is read where it stands, with no copy: the scan of a fresh copy would wait
        // for the copy's stores.
        usual_ = take_usual(mixed_, text, length);
        if (usual_) {
            scanned_ = false;
            return held(place, number);
        }
        int tokens = 0;
        const std::size_t pairs = mixed_.batch.count;
        if (take_other_line(mixed_, text, length, echo_, tokens)) {
            scanned_ = mixed_.batch.count != pairs;
            return held(place, number);
        }
        scanned_ = false;
        AtOnce out{sink_, number};
        evaluate_scanned_line(text, length, tokens, echo_, next_lane(mixed_), out);
        if (!out.go_on) {
            stopped_ = place;
            return false;
        }
        lines_ = number;
        return true;
    }

    // Whether the last piece take took was a usual line: then a run of them may follow.
    bool after_usual() const { return usual_; }

    // Takes the lines of the usual layout that follow each other at the start of the size bytes
    // at text, where the reader has them as take does, each a piece of usual_line_bytes, as
    // many as the batch and the sink have room for with nothing handed out: their texts go
    // straight into the batch's lanes, each numbered and placed as take would (place is that of
    // the first). Returns the bytes taken, whole pieces; the caller takes the next piece with
    // take, which hands out a full batch.
    std::size_t take_usual_run(const char* text, std::size_t size, std::size_t place = 0) {
        const std::size_t before = mixed_.lines;
        const std::size_t most = std::min(size / usual_line_bytes, most_batch_lines - before);
        if (most == 0 || !sink_.room_for(before + most)) {
            return 0;
        }
        const std::size_t taken = tarvek::take_usual_run(mixed_, text, size, most);
        if (taken == 0) {
            return 0;
        }
        // A batch's lines are numbered from its first.
        first_ = before == 0 ? lines_ + 1 : first_;
        for (std::size_t line = 0; line < taken; ++line) {
            places_[before + line] = place + line * usual_line_bytes;
        }
        lines_ += taken;
        return taken * usual_line_bytes;
    }

    // Whether the last piece take took was a pair of another layout: then more lines may follow
    // that take_scanned_run takes.
    bool after_scanned() const { return scanned_; }

    // Takes the lines that follow each other at the start of the size bytes at text, where the
    // reader has them as take does but untranslated from text mode, each a piece of at most
    // scanned_piece_bytes through its newline: the pairs of any layout, scanned into the batch's
    // next lane, and the lines held with no text of their own (a partial line, or a comment or
    // blank line where nothing is echoed), each taken as take would take it, as many as the batch
    // and the sink have room for with nothing handed out (place is that of the first). Returns
    // the bytes taken, whole pieces, up to the first piece of any other kind; the caller takes
    // that one with take. Only after a pair, which the lines it holds wait behind.
    std::size_t take_scanned_run(const char* text, std::size_t size, std::size_t place = 0) {
        LineBatch& batch = mixed_.batch;
        const std::size_t before = mixed_.lines;
        if (batch.off || batch.count == 0 || !sink_.room_for(most_batch_lines) ||
            mixed_.text_size + scanned_piece_bytes > held_text_bytes) {
            return 0;
        }
        std::size_t at = 0;
        while (mixed_.lines < most_batch_lines && !batch_full(batch)) {
            CoordTexts& texts = next_lane(mixed_).reading.texts;
            std::size_t bytes = 0;
            const int tokens = scan_piece_tokens(text + at, size - at, texts, bytes);
            if (tokens < 0) {
                break;
            }
            const LineKind kind = line_kind(tokens, texts);
            if (kind != LineKind::pair && kind != LineKind::partial && echo_ != 0) {
                break;
            }
            places_[mixed_.lines] = place + at;
            // A pair costs no call.
            if (kind == LineKind::pair) {
                take_lane_pair(mixed_);
            } else {
                take_scanned_line(mixed_, text + at, bytes, kind, echo_);
            }
            at += bytes;
        }
        lines_ += mixed_.lines - before;
        return at;
    }

    // Evaluates the lines held and hands them out in order; false when the sink stopped, as
    // take tells.
    bool hand_out() {
        if (mixed_.lines == 0) {
            return true;
        }
        evaluate_mixed(mixed_);
        char tail[8];
        PendingOut out{sink_, mixed_.batch, first_, tail, result_line_tail(tail)};
        // A batch of ready results alone, nearly every batch of a file of pairs, goes at once.
        const std::size_t handed =
            mixed_.batch.all_ready && mixed_.lines == mixed_.batch.count
                ? sink_.lanes(mixed_.batch, mixed_.lines, tail, out.tail_size)
                : hand_out_lines(mixed_, out);
        sink_.end_batch();
        const bool all = handed == mixed_.lines;
        if (!all) {
            lines_ = first_ + handed - 1;
            stopped_ = places_[handed];
        }
        clear_mixed(mixed_);
        return all;
    }

    // hand_out at the end of the pieces, and whether the sink then takes more.
    bool finish() { return hand_out() && sink_.takes_more(); }

    // The pieces handed out or held, with the lines before the first.
    unsigned long long lines() const { return lines_; }
    std::size_t stopped_place() const { return stopped_; }

  private:
    // A line evaluated as it comes, numbered.
    struct AtOnce {
        Sink& sink;
        const unsigned long long number;
        bool go_on = true;

        void echo(const char* text, std::size_t size) { go_on = sink.echo(text, size); }
        void error(const char* message) { go_on = sink.error(number, message); }
        void result(const PairReading& pair) { go_on = sink.result(pair); }
    };

    // The lines of an evaluated batch, the first of them numbered first.
    struct PendingOut {
        Sink& sink;
        const LineBatch& batch;
        const unsigned long long first;
        const char* tail;
        std::size_t tail_size;

        bool result(std::size_t, std::size_t lane) {
            return sink.lane(batch, lane, tail, tail_size);
        }
        bool error(std::size_t line, const char* message) {
            return sink.before_held() && sink.error(first + line, message);
        }
        bool echo(std::size_t, const char* text, std::size_t size) {
            return sink.before_held() && sink.echo(text, size);
        }
    };

    bool held(std::size_t place, unsigned long long number) {
        places_[mixed_.lines - 1] = place;
        lines_ = number;
        return true;
    }

    Sink& sink_;
    const int echo_;
    unsigned long long lines_;
    unsigned long long first_ = 0; // the number of the batch's first line
    std::size_t stopped_ = 0;
    bool usual_ = false;   // the last piece taken was a usual line
    bool scanned_ = false; // the last piece taken was a pair of another layout
    MixedBatch mixed_;
    std::array<std::size_t, most_batch_lines> places_{};
};

} // namespace tarvek
