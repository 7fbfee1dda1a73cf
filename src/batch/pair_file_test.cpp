// The one-thread loop on input that may wait for a writer: the results of the lines read so far
// reach standard output before each read, or a writer that waits for them waits for ever.
#include "support/scripted_run.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using test_support::Outcome;
using test_support::run_scripted;
using test_support::ScriptedFile;
using test_support::ScriptedRun;

TEST(PairFile, InputThatWaitsHasEachResultBeforeItsNextRead) {
    // Lines of the usual layout, which wait in a batch, one of odd blanks and a bad one.
    const std::string text = "302513N 0180655E 321255N 0153155E\n"
                             "302513N 0180655E 321255N 0153155E\n"
                             "302513N  0180655E 321255N 0153155E\n"
                             "302513N 0180655E 321255N 0153155X\n"
                             "302513N 0180655E 321255N 0153155E\n";
    ScriptedFile file;
    file.data = reinterpret_cast<const std::uint8_t*>(text.data());
    file.data_size = text.size();
    file.size = text.size();
    const Outcome all_at_once = run_scripted(file, ScriptedRun{}, 0);
    file.waits_for_results = true;
    const Outcome waiting = run_scripted(file, ScriptedRun{}, 0);
    EXPECT_EQ(waiting.status, all_at_once.status);
    EXPECT_EQ(waiting.err, all_at_once.err);
    EXPECT_EQ(waiting.out, all_at_once.out);
}

} // namespace
