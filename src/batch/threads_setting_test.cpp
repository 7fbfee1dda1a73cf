#include "batch/chunk.hpp"
#include "batch/threads_setting.hpp"

#include <gtest/gtest.h>

#include <cstddef>

namespace {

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
        EXPECT_EQ(tarvek::threads_setting(c.text), c.threads) << (c.text ? c.text : "(unset)");
    }
}

} // namespace
