// One run of the program for an end-to-end case, in a sandbox the case describes: a new working
// directory with the case's files, directories, FIFOs and modes; its standard streams on files,
// /dev/full, pipes (one closed early, one non-blocking and read late) or closed; its
// environment; root's rights given up; a limit on its address space; a writer for each FIFO;
// and, for the runs where an allocation must fail, the shim that fails it.
#pragma once

#include "support/case_file.hpp"

#include <string>
#include <vector>

namespace test_support {

// A run ends by SIGALRM after this, so a hang fails its case instead of the whole test run.
constexpr unsigned case_seconds = 60;

// How to start the program.
struct Launch {
    std::vector<std::string> command; // a wrapper's words, if any, then the program
    bool drop_root = false;           // as root: run under uid and gid 65534
    std::string fail_allocations;     // the shim that makes allocation fail_at fail
    long fail_at = 0;                 // unless 0
};

// What one run of the program gave.
struct Observed {
    std::string out;
    std::string err;
    int status = 0;
    bool allocation_failed = false;   // the allocation chosen to fail was made, and failed
    std::vector<std::string> changed; // files of the case that had to stay unchanged and did not
};

// Runs the case once in a working directory of its own, removed afterwards. Throws
// std::runtime_error when the sandbox cannot be set up.
Observed run_in_sandbox(const Case& c, const Launch& launch);

// As root: whether the program can be run under uid and gid 65534.
bool can_run_unprivileged(const std::string& program);

} // namespace test_support
