// The threaded mode against the one-thread loop where the main thread's own reads meet the
// file: a read that fails while the cutter looks for the start of a long line, and a file that
// grows after the cutter has seen its end.
#include "support/scripted_run.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using test_support::Outcome;
using test_support::run_scripted;
using test_support::ScriptedFile;
using test_support::ScriptedRun;

const std::string pair_line = "302513N 0180655E 321255N 0153155E\n";

std::string lines(std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += pair_line;
    }
    return text;
}

ScriptedFile whole(const std::string& text) {
    ScriptedFile file;
    file.data = reinterpret_cast<const std::uint8_t*>(text.data());
    file.data_size = text.size();
    file.size = text.size();
    return file;
}

void expect_same(const Outcome& one, const Outcome& many) {
    EXPECT_EQ(one.status, many.status);
    EXPECT_EQ(one.err, many.err);
    EXPECT_EQ(one.out.size(), many.out.size());
    EXPECT_TRUE(one.out == many.out);
}

// Chunks of 4 KiB look 1 KiB back for a line feed; in a line of 20,000 characters the cutter
// then reads back, 1 KiB at a time, to the start of the chunk. A read that fails once where
// the cutter reads, and goes through when the worker makes it again, must end the run all the
// same, after the same pieces (each piece of this line is a bad line of its own).
TEST(ThreadedReading, AReadThatFailsWhereTheCutterLooksEndsTheRun) {
    const std::string head = lines(100);
    const std::string text = head + std::string(20000, 'x') + "\n" + lines(300);
    ScriptedRun run;
    run.chunk_bytes = 4096;
    for (const std::size_t into_line : {3600U, 5000U, 9000U, 9500U, 10000U, 14000U, 17000U}) {
        ScriptedFile file = whole(text);
        file.fail_at = head.size() + into_line;
        file.fail_once = true;
        const Outcome one = run_scripted(file, run, 1);
        ASSERT_EQ(one.status, 1);
        ASSERT_TRUE(one.err.ends_with("Error reading file scripted.txt\a\n"));
        for (const unsigned threads : {2U, 4U}) {
            SCOPED_TRACE("a read failing at " + std::to_string(file.fail_at) + ", " +
                         std::to_string(threads) + " threads");
            expect_same(one, run_scripted(file, run, threads));
        }
    }
}

// A file that holds more, once a read has reached the end it had, is read to its new end, as
// the one-thread loop reads it: every line whole, also the one across the old end.
TEST(ThreadedReading, AFileThatGrowsIsReadToItsNewEnd) {
    const std::string head = lines(3000);
    const std::string text = head + std::string(5000, ' ') + "\r\n" + lines(1000);
    for (const std::size_t chunk : {160U, 4096U}) {
        for (const std::size_t seen : {head.size() / 3 + 17, head.size() / 2, head.size() + 2500}) {
            ScriptedFile file = whole(text);
            file.grows_from = seen;
            ScriptedRun run;
            run.chunk_bytes = chunk;
            const Outcome one = run_scripted(file, run, 1);
            ASSERT_EQ(one.status, 0);
            ASSERT_EQ(one.err, "");
            SCOPED_TRACE("a file of " + std::to_string(seen) + " bytes that grows, chunks of " +
                         std::to_string(chunk) + " bytes");
            expect_same(one, run_scripted(file, run, 4));
        }
    }
}

} // namespace
