/*
 * Checks the choice of a thread count without starting a thread or opening a file. The first test
 * covers how the text of a setting is parsed, the others how threads_for weighs size, output,
 * setting and CPUs. The threads_for tests share the global writer_beside_one_thread, which has to
 * be true whenever the table test starts.
 */
#include "batch/chunk.hpp"
#include "batch/threads_setting.hpp"

#include <gtest/gtest.h>

#include <cstddef>

namespace {

// The longest number is 2^64 + 1, which would wrap round to 1 in a 64-bit size_t if the parser did
// not clamp as it goes. The last cases show that one character that is no digit, wherever it
// stands, voids the whole setting instead of ending the number there.
TEST(ThreadsSetting, APositiveDecimalNumberAloneSetsTheThreads) {
    struct Case {
        const char* text;
        std::size_t threads;
    };
    // 0: ignored, the CPUs decide. Anything past the chunks in flight would only wait.
    constexpr Case cases[] = {
        {nullptr, 0},
        {"", 0},
        {"0", 0},
        {"1", 1},
        {"4", 4},
        {"007", 7},
        {"32", 32},
        {"33", tarvek::most_chunks_in_flight},
        {"18446744073709551617", tarvek::most_chunks_in_flight},
        {"-1", 0},
        {"-4", 0},
        {"+3", 0},
        {" 4", 0},
        {"4 ", 0},
        {"4x", 0},
        {"0x10", 0},
        {"1e3", 0},
    };
    for (const Case& c : cases) {
        // The nullptr case has no text to print, so the failure message names it "(unset)".
        EXPECT_EQ(tarvek::threads_setting(c.text), c.threads) << (c.text ? c.text : "(unset)");
    }
}

// The program's own sizes: chunks of 256 KiB, threads from 1 MiB.
TEST(ThreadsFor, ThreadsOnlyForLargeRegularFilesNotShownLineByLine) {
    // The expected workers below are worked out from these values; ASSERT stops the test here if
    // one changes, before the table fails row by row.
    ASSERT_EQ(tarvek::chunk_bytes, std::size_t{1} << 18);
    ASSERT_EQ(tarvek::smallest_threaded_file_bytes, 1 << 20);
    ASSERT_TRUE(tarvek::writer_beside_one_thread);
    constexpr long long mib = 1 << 20;
    struct Case {
        long long size;
        bool shows_lines;
        bool to_file;
        std::size_t setting;
        unsigned cpus;
        unsigned workers; // 0: the one-thread loop
        const char* what;
    };
    // Chunks are counted as size / 256 KiB + 1: 1 MiB gives 4 + 1 = 5 and 2 MiB + 5 bytes gives 8
    // + 1 = 9, both below the 15 CPUs. 100 MiB gives 401, so in those rows the setting, the CPUs
    // or the 32 chunks in flight set the limit.
    constexpr Case cases[] = {
        {-1, false, true, 0, 15, 0, "input that may wait for a writer"},
        {-1, false, true, 8, 15, 0, "input that may wait, whatever the setting"},
        {0, false, true, 0, 15, 0, "an empty file"},
        {mib - 1, false, true, 0, 15, 0, "a byte short of the threshold"},
        {mib - 1, false, false, 8, 15, 0, "the setting does not thread a small file"},
        {mib, false, false, 0, 15, 5, "at the threshold: as many threads as chunks"},
        {mib, true, false, 0, 15, 0, "a terminal or a Windows console shows each line as it comes"},
        {100 * mib, true, false, 8, 15, 0, "a terminal, whatever the setting and the size"},
        {100 * mib, false, false, 0, 15, 15, "the CPUs"},
        {100 * mib, false, false, 0, 1, 0, "one CPU, into a pipe or a device"},
        {100 * mib, false, true, 0, 1, 1, "one CPU, into a regular file: a writer beside it"},
        {100 * mib, false, false, 1, 15, 0, "one thread asked for, into a pipe or a device"},
        {100 * mib, false, true, 1, 15, 1, "one thread asked for, into a regular file"},
        {100 * mib, false, true, 4, 15, 4, "the setting before the CPUs"},
        {100 * mib, false, false, 20, 2, 20, "more threads than CPUs when asked"},
        {100 * mib, false, false, 0, 64, 32, "never more than the chunks in flight"},
        {2 * mib + 5, false, false, 0, 15, 9, "no more threads than chunks"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tarvek::threads_for(c.size, c.shows_lines, c.to_file, c.setting, c.cpus),
                  c.workers)
            << c.what;
    }
}

// The tests' one-thread loop, to compare the writer beside one thread with.
TEST(ThreadsFor, WithoutTheWriterOneThreadIsTheLoopIntoAFileToo) {
    constexpr long long size = 100 << 20;
    // The flag outlives this test, so it is set back at the end. The checks between are EXPECT,
    // not ASSERT, which would return on a failure and leave it off.
    tarvek::writer_beside_one_thread = false;
    EXPECT_EQ(tarvek::threads_for(size, false, true, 1, 15), 0U);
    // Two workers do not depend on the flag: it only decides what becomes of a single one.
    EXPECT_EQ(tarvek::threads_for(size, false, true, 2, 15), 2U);
    tarvek::writer_beside_one_thread = true;
}

} // namespace
