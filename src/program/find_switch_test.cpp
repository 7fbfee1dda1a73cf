/*
 * Runs find_switch for "/C" over a table of command lines and checks the text left behind the
 * match, or that there is none. The cases cover letter case in both modes, trailing text, a too
 * short argument, repeated switches and the program name.
 */
#include "program/find_switch.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvek {
namespace {

// The result points into the strings of words, so it outlives the local args but is valid only
// while words is unchanged.
const char* find_in(std::vector<std::string>& words, int exact) {
    std::vector<char*> args;
    for (auto& word : words) {
        args.push_back(word.data());
    }
    return find_switch(static_cast<int>(args.size()), args.data(), "/C", exact);
}

TEST(FindSwitch, MatchesAnyArgumentBeginningWithTheSwitch) {
    struct Case {
        std::vector<std::string> args;
        int exact;
        const char* rest; // what follows the switch in the last match, or nullptr
    };
    const Case cases[] = {
        {{"TARVEK", "COORD.TXT", "/C"}, 0, ""},
        {{"TARVEK", "COORD.TXT", "/c"}, 0, ""},
        {{"TARVEK", "COORD.TXT", "/COMMENTS"}, 0, "OMMENTS"},
        {{"TARVEK", "COORD.TXT", "/c"}, 1, nullptr},
        {{"TARVEK", "COORD.TXT", "-C"}, 0, nullptr},
        {{"TARVEK", "COORD.TXT", "/"}, 0, nullptr},
        {{"TARVEK", "/CA", "/CB"}, 0, "B"},
        // The program name never selects the switch, however it was started.
        {{"/CDROM/TARVEK", "COORD.TXT", "-C"}, 0, nullptr},
    };
    // Taken by value because find_in needs strings it can hand out as char*, which the const table
    // cannot give.
    for (Case c : cases) {
        const char* found = find_in(c.args, c.exact);
        if (c.rest == nullptr) {
            EXPECT_EQ(found, nullptr) << c.args.back();
        } else {
            ASSERT_NE(found, nullptr) << c.args.back();
            EXPECT_STREQ(found, c.rest);
        }
    }
}

} // namespace
} // namespace tarvek
