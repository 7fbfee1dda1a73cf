// A line's outcome printed as it comes, as the one-thread loop prints it: the echo of a comment
// or blank line, the message of a bad line, or the result line.
#pragma once

#include "console/console.hpp"
#include "line/batch_lines.hpp"
#include "line/evaluate_pair.hpp"
#include "line/result_line.hpp"
#include "report/line_error.hpp"

#include <algorithm>
#include <cstddef>

namespace tarvek {

// The console as the sink of a LineDriver. A line evaluated as it comes is printed at once; the
// lines of a batch are printed with the one-thread loop's check for a failed write before each,
// and stop at a failed write. Result lines one after another go out in one commit as long as
// they fit: only a commit writes, so the check could not change between them.
struct PrintedLine {
    char* start = nullptr; // the result lines not yet committed, from start to end
    char* end = nullptr;

    bool echo(const char* text, std::size_t size) {
        out_write(text, size);
        return true;
    }
    bool error(unsigned long long number, const char* message) {
        print_line_error(number, message);
        return true;
    }
    bool result(const PairReading& pair);

    bool lane(const LineBatch& batch, std::size_t lane, const char* tail, std::size_t tail_size) {
        if (!room_for_result()) [[unlikely]] {
            return false;
        }
        end = put_batch_result(end, batch, lane, tail, tail_size);
        return true;
    }
    // lane for count lanes in turn, those that fit in one reservation at once: each line of
    // such a batch takes usual_result_chars and the tail.
    std::size_t lanes(const LineBatch& batch, std::size_t count, const char* tail,
                      std::size_t tail_size) {
        const std::size_t line_bytes = usual_result_chars + tail_size;
        std::size_t lane = 0;
        while (lane < count) {
            if (!room_for_result()) [[unlikely]] {
                return lane;
            }
            // The lines lane would put before its room ran out.
            const std::size_t fit =
                (out_reserve_max - result_line_bytes - static_cast<std::size_t>(end - start)) /
                    line_bytes +
                1;
            const std::size_t n = std::min(fit, count - lane);
            end = put_batch_results(end, batch, lane, n, tail, tail_size);
            lane += n;
        }
        return count;
    }
    bool before_held() { return committed(); }
    void end_batch() {
        if (start != nullptr) {
            out_commit(end);
            start = nullptr;
        }
    }
    static bool room_for(std::size_t) { return true; }
    // Commits the result lines and makes the loop's check: false once a write has failed.
    bool committed() {
        end_batch();
        return !output_failed();
    }
    static bool takes_more() { return !output_failed(); }
    // Room in the reservation for one more result line of any width: the lines so far
    // committed and a new reservation where they have filled it; false once a write has failed.
    bool room_for_result() {
        if (start == nullptr ||
            static_cast<std::size_t>(end - start) + result_line_bytes > out_reserve_max) {
            if (!committed()) {
                return false;
            }
            start = out_reserve();
            end = start;
        }
        return true;
    }
};

} // namespace tarvek
