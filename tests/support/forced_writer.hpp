// The test builds' switch of the writer beside one thread: TARVEK_TEST_WRITER=off keeps a run of
// one thread on the one-thread loop where standard output is a regular file, which otherwise
// has its results written by a thread of their own, so that the tests compare the two.
#pragma once

#include "batch/threads_setting.hpp"

#include <cstdlib>
#include <cstring>

namespace test_support {

inline void force_writer_from_environment() {
    const char* setting = std::getenv("TARVEK_TEST_WRITER");
    if (setting != nullptr && std::strcmp(setting, "off") == 0) {
        tarvek::writer_beside_one_thread = false;
    }
}

} // namespace test_support
