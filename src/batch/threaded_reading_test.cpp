// The threaded mode against the one-thread loop where the main thread's own reads meet the
// file: a read that fails while the cutter looks for the start of a long line, and a file that
// grows after the cutter has seen its end.
#include "support/scripted_run.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using test_support::Outcome;
using test_support::run_scripted;
using test_support::ScriptedFile;
using test_support::ScriptedRun;

const std::string pair_line = "302513N 0180655E 321255N 0153155E\n";
const std::string dos_pair_line = "302513N 0180655E 321255N 0153155E\r\n";

std::string lines(std::size_t count, const std::string& line = pair_line) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += line;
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
        const Outcome one = run_scripted(file, run, 0);
        ASSERT_EQ(one.status, 1);
        ASSERT_TRUE(one.err.ends_with("Error reading file scripted.txt\a\n"));
        for (const unsigned threads : {1U, 2U, 4U}) {
            SCOPED_TRACE("a read failing at " + std::to_string(file.fail_at) + ", " +
                         std::to_string(threads) + " threads");
            expect_same(one, run_scripted(file, run, threads));
        }
    }
}

// A file that holds more, once a read has reached the end it had, is read to its new end, as
// the one-thread loop reads it: every line whole, also the one across the old end. Where the
// lines end in CR LF, the range before the old end holds more raw bytes than text; where the
// old end lies deep in a long line, that range holds no line feed.
TEST(ThreadedReading, AFileThatGrowsIsReadToItsNewEnd) {
    struct Growth {
        std::string text;
        std::size_t seen;
    };
    const std::string head = lines(3000);
    const std::string text = head + std::string(5000, ' ') + "\r\n" + lines(1000);
    const std::string dos = lines(3000, dos_pair_line) + lines(1000, dos_pair_line);
    const std::string dos_head = lines(100, dos_pair_line);
    // The long line is pairs, a blank after each: a piece cut a few characters off its place
    // starts with another token, and gives another message or result.
    std::string pairs_in_a_line;
    while (pairs_in_a_line.size() < 20000) {
        pairs_in_a_line += "302513N 0180655E 321255N 0153155E ";
    }
    const std::string long_line = dos_head + pairs_in_a_line + "\r\n" + lines(300);
    const std::vector<Growth> growths = {
        {text, head.size() / 3 + 17},
        {text, head.size() / 2},
        {text, head.size() + 2500},
        {dos, dos.size() / 3 + 17},
        {dos, dos.size() / 2},
        {long_line, dos_head.size() + 9000},
        {long_line, dos_head.size() + 15000},
    };
    for (const std::size_t chunk : {160U, 4096U}) {
        for (const Growth& growth : growths) {
            ScriptedFile file = whole(growth.text);
            file.grows_from = growth.seen;
            ScriptedRun run;
            run.chunk_bytes = chunk;
            const Outcome one = run_scripted(file, run, 0);
            SCOPED_TRACE("a file of " + std::to_string(growth.seen) + " bytes that grows to " +
                         std::to_string(growth.text.size()) + ", chunks of " +
                         std::to_string(chunk) + " bytes");
            if (growth.text != long_line) {
                ASSERT_EQ(one.status, 0);
                ASSERT_EQ(one.err, "");
            }
            expect_same(one, run_scripted(file, run, 1));
            expect_same(one, run_scripted(file, run, 4));
        }
    }
}

// A file that is empty when the run starts and holds lines once a read has found it empty: the
// one-thread loop ends at that first read, with the header alone, and so does every thread
// count, whether the cutter's first look for a cut lies at the start (chunks of a byte) or
// further on.
TEST(ThreadedReading, AFileEmptyAtTheStartEndsThere) {
    const std::string text = lines(300);
    for (const std::size_t chunk : {1U, 4096U}) {
        ScriptedRun run;
        run.chunk_bytes = chunk;
        ScriptedFile file = whole(text);
        file.grows_from = 0;
        const Outcome one = run_scripted(file, run, 0);
        ASSERT_EQ(one.status, 0);
        ASSERT_EQ(one.out, run_scripted(whole(""), run, 0).out);
        for (const unsigned threads : {1U, 3U}) {
            SCOPED_TRACE(std::to_string(threads) + " threads, chunks of " + std::to_string(chunk) +
                         " bytes");
            expect_same(one, run_scripted(file, run, threads));
        }
    }
}

// A file that loses bytes while the cutter reads back through a long line for its start: a
// short read there is the end of the file, as everywhere else, and the run reads the shorter
// file to its end with status 0, as the one-thread loop reads it. With chunks of 4 KiB the
// cutter reads back 1 KiB at a time; the first read to reach a byte at 5000 or more into this
// line is such a read.
TEST(ThreadedReading, AFileThatShrinksIsReadToItsNewEnd) {
    for (const std::string& end : {std::string("\n"), std::string("\r\n")}) {
        const std::string head = lines(100, "302513N 0180655E 321255N 0153155E" + end);
        const std::string text = head + std::string(20000, ' ') + end + lines(300);
        ScriptedRun run;
        run.chunk_bytes = 4096;
        for (const std::size_t into_line : {3600U, 5000U, 9000U, 9500U, 10000U, 14000U, 17000U}) {
            ScriptedFile file = whole(text);
            file.shrinks_at = head.size() + into_line;
            const Outcome one = run_scripted(file, run, 0);
            ASSERT_EQ(one.status, 0);
            ASSERT_EQ(one.err, "");
            for (const unsigned threads : {1U, 2U, 4U, 15U}) {
                SCOPED_TRACE("a file that ends at " + std::to_string(file.shrinks_at) +
                             " once read there, " + std::to_string(threads) + " threads");
                expect_same(one, run_scripted(file, run, threads));
            }
        }
    }
}

// A read that fails whole, handing out nothing of a read that reaches a bad byte, as some file
// systems fail: the one-thread loop loses the whole block its reader read there, and so does
// every thread count, however its reads lie, in chunks of the program's own size. The block
// reads that follow a carriage return at the end of a block are a byte shorter: here the
// reader's second block ends at byte 131070, not 131071.
TEST(ThreadedReading, AReadThatFailsWholeLosesTheReadersBlock) {
    std::string body;
    for (std::size_t i = 0; body.size() < (std::size_t{3} << 20); ++i) {
        body += i % 17 == 5  ? "302513N 0180655E 321255N 0153155X\r\n"
                : i % 3 == 0 ? "302513N 0180655E 321255N 0153155E\n"
                             : dos_pair_line;
    }
    // A comment first puts a carriage return at byte 65535, the end of the reader's first block.
    const std::size_t cr = body.rfind('\r', 65535 - 20);
    std::string text(1, ':');
    text.append(65535 - cr - 2, 'c');
    text += '\n';
    text += body;
    ASSERT_EQ(text[65535], '\r');
    // Chunks of 200,000 bytes end in the middle of a block of the reader's: a read that fails
    // whole in the second chunk loses the end of the first.
    for (const std::size_t chunk : {std::size_t{1} << 18, std::size_t{200000}}) {
        ScriptedRun run;
        run.chunk_bytes = chunk;
        run.echo = 1;
        for (const std::size_t bad : {0U, 1U, 65535U, 65536U, 100000U, 131070U, 131071U, 230000U,
                                      262143U, 262144U, 300000U, 600000U, 2500000U}) {
            ScriptedFile file = whole(text);
            file.fail_at = bad;
            file.fail_whole = true;
            const Outcome one = run_scripted(file, run, 0);
            ASSERT_EQ(one.status, 1);
            ASSERT_TRUE(one.err.ends_with("Error reading file scripted.txt\a\n"));
            for (const unsigned threads : {1U, 2U, 4U, 15U, 32U}) {
                SCOPED_TRACE("reads that reach byte " + std::to_string(bad) + " fail whole, " +
                             std::to_string(threads) + " threads, chunks of " +
                             std::to_string(chunk) + " bytes");
                expect_same(one, run_scripted(file, run, threads));
            }
        }
    }
}

} // namespace
