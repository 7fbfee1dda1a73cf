// Runs the built program on the cases of case files (support/case_file.hpp gives their form),
// each in a sandbox of its own (support/sandbox.hpp), and compares its exact standard output,
// standard error and exit status with the expected bytes.
//
//   e2e_runner [--wrapper "COMMAND WORDS"] [--crlf] [--no-address-space-limits]
//              [--fail-allocations SHIM] [--case NAME] PROGRAM CASEFILE...
//
// --wrapper runs the program through a command, such as an emulator, split at blanks; --crlf
// expects every newline of standard output and standard error as a carriage return and a line
// feed, as the text streams of Windows write it. --fail-allocations preloads SHIM, a library
// that makes the Nth allocation fail (TARVEK_FAIL_ALLOCATION=N) and then creates the file
// TARVEK_FAIL_ALLOCATION_MARK names. --no-address-space-limits skips the cases that limit the
// address space, for builds (the sanitizers') that reserve terabytes. --case runs only the cases
// named NAME: the whole text after "case ", or the part of it before the first ": ". For each
// case that fails the runner prints a command that runs it alone, as it ran here (with the
// TARVEK_ variables of its environment). The sandboxes go under TMPDIR, else /tmp.
//
// A case file the runner cannot read or parse ends it with "FILE:LINE: WHAT" and status 2.
#include "support/case_file.hpp"
#include "support/sandbox.hpp"
#include "support/shown_bytes.hpp"

#include <unistd.h>

#include <csignal>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using test_support::Case;
using test_support::Observed;

struct Options {
    std::vector<std::string> wrapper;
    bool crlf = false;
    std::string fail_allocations;     // the allocation-failure shim, when the cases ask for it
    bool address_space_limits = true; // false for sanitizer builds, which reserve terabytes
    std::string only;                 // --case: the one case to run, or empty for all
    std::string again;                // the command that runs one case again, up to its name
};

// A word as the shell reads it back: quoted unless it is plainly safe.
std::string shell_word(const std::string& word) {
    const bool plain =
        !word.empty() && word.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                "abcdefghijklmnopqrstuvwxyz"
                                                "0123456789_/.=:,+-@%") == std::string::npos;
    if (plain) {
        return word;
    }
    std::string quoted = "'";
    for (const char c : word) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    quoted += '\'';
    return quoted;
}

// The command that runs a case of the runner's case files again, alone, up to "--case": the
// runner itself, the TARVEK_ variables of its environment and its options.
extern "C" char** environ;
std::string again_command(const char* argv0, const Options& options) {
    std::string command;
    std::vector<std::string> settings;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        if (std::strncmp(*variable, "TARVEK_", 7) == 0) {
            settings.emplace_back(*variable);
        }
    }
    if (!settings.empty()) {
        command = "env";
        for (const std::string& setting : settings) {
            command += ' ';
            command += shell_word(setting);
        }
        command += " ";
    }
    std::error_code no_link;
    std::filesystem::path runner = std::filesystem::read_symlink("/proc/self/exe", no_link);
    if (no_link) {
        runner = std::filesystem::absolute(argv0);
    }
    command += shell_word(runner.string());
    if (!options.wrapper.empty()) {
        std::string words;
        for (const std::string& word : options.wrapper) {
            words += words.empty() ? "" : " ";
            words += word;
        }
        command += " --wrapper ";
        command += shell_word(words);
    }
    if (options.crlf) {
        command += " --crlf";
    }
    if (!options.address_space_limits) {
        command += " --no-address-space-limits";
    }
    if (!options.fail_allocations.empty()) {
        command += " --fail-allocations ";
        command += shell_word(options.fail_allocations);
    }
    command += " --case";
    return command;
}

// Whether the case is one --case names.
bool chosen(const Options& options, const Case& c) {
    return options.only.empty() || c.name == options.only ||
           c.name.substr(0, c.name.find(": ")) == options.only;
}

std::vector<std::string> split_words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    return words;
}

std::string with_crlf(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '\n') {
            out += '\r';
        }
        out += c;
    }
    return out;
}

// Sends std::cout to a buffer of its own while it lives, and back however the scope ends.
class CoutTo {
  public:
    explicit CoutTo(std::ostream& to) : saved_(std::cout.rdbuf(to.rdbuf())) {}
    ~CoutTo() { std::cout.rdbuf(saved_); }
    CoutTo(const CoutTo&) = delete;
    CoutTo& operator=(const CoutTo&) = delete;

  private:
    std::streambuf* saved_;
};

bool same(const char* what, const std::string& expected, const std::string& actual) {
    if (expected == actual) {
        return true;
    }
    using test_support::escaped;
    const std::size_t at = test_support::first_difference(expected, actual);
    const std::size_t from = at > 40 ? at - 40 : 0;
    std::cout << "  " << what << " differs at byte " << at << " (expected " << expected.size()
              << " bytes, got " << actual.size() << ")\n"
              << "    expected: \"" << escaped(expected, from, 120) << "\"\n"
              << "    actual:   \"" << escaped(actual, from, 120) << "\"\n";
    return false;
}

// Compares one run with what the case expects; reports the differences on std::cout.
bool as_expected(const Options& options, const Case& c, const Observed& seen) {
    bool ok = same("stdout", options.crlf ? with_crlf(c.out) : c.out, seen.out);
    ok = same("stderr", options.crlf ? with_crlf(c.err) : c.err, seen.err) && ok;
    if (seen.status != c.status) {
        std::cout << "  status: expected " << c.status << ", got " << seen.status
                  << (seen.status == -SIGALRM ? " (still running after the time limit)" : "")
                  << "\n";
        ok = false;
    }
    for (const std::string& name : seen.changed) {
        std::cout << "  " << name << " was changed\n";
        ok = false;
    }
    return ok;
}

// A run whose allocation failed: either nothing showed of it, or it stopped with the message
// of exhausted memory and status 1, its output so far a beginning of the expected one.
bool out_of_memory_as_expected(const Options& options, const Case& c, const Observed& seen) {
    std::ostringstream discard;
    bool normal = false;
    {
        const CoutTo to(discard);
        normal = as_expected(options, c, seen);
    }
    if (normal) {
        return true;
    }
    const std::string expected_out = options.crlf ? with_crlf(c.out) : c.out;
    const bool ok = seen.status == 1 && seen.err == "Not enough memory\a\n" &&
                    expected_out.compare(0, seen.out.size(), seen.out) == 0;
    if (!ok) {
        using test_support::escaped;
        std::cout << "  status " << seen.status << ", stderr \"" << escaped(seen.err, 0, 120)
                  << "\", stdout \"" << escaped(seen.out, 0, 120) << "\"\n";
    }
    return ok;
}

// More allocations than any run of the program makes: a shim that never reports a failure
// ends the loop well before this.
constexpr long most_allocations = 10000;

enum class Outcome { passed, failed, skipped };

Outcome run_case(const Options& options, const std::string& program, const std::string& file,
                 const Case& c) {
    if (c.posix_only && options.crlf) {
        std::cout << "skip   " << c.name << ": a POSIX behaviour, not a Windows one\n";
        return Outcome::skipped;
    }
    // An emulator that runs the program needs address space of its own.
    if (c.address_space_mib != 0 && (!options.address_space_limits || !options.wrapper.empty())) {
        std::cout << "skip   " << c.name << ": no address space limit for this build or wrapper\n";
        return Outcome::skipped;
    }
    test_support::Launch launch;
    launch.command = options.wrapper;
    launch.command.push_back(program);
    launch.drop_root = c.unprivileged && geteuid() == 0;
    if (launch.drop_root && !test_support::can_run_unprivileged(program)) {
        std::cout << "skip   " << c.name << ": cannot run the program without root's rights\n";
        return Outcome::skipped;
    }
    std::ostringstream report;
    std::optional<CoutTo> to(report);
    bool ok = as_expected(options, c, test_support::run_in_sandbox(c, launch));
    if (ok && c.out_of_memory && !options.fail_allocations.empty()) {
        launch.fail_allocations = options.fail_allocations;
        for (launch.fail_at = 1; launch.fail_at < most_allocations; ++launch.fail_at) {
            const Observed seen = test_support::run_in_sandbox(c, launch);
            if (!seen.allocation_failed) {
                break;
            }
            if (!out_of_memory_as_expected(options, c, seen)) {
                std::cout << "  with allocation " << launch.fail_at << " failing\n";
                ok = false;
                break;
            }
        }
        if (ok && launch.fail_at == 1) {
            std::cout << "  no allocation was made to fail: is the shim preloaded?\n";
            ok = false;
        }
    }
    to.reset();
    std::cout << (ok ? "ok     " : "FAILED ") << c.name << "\n" << report.str();
    if (!ok) {
        std::cout << "  again: " << options.again << " " << shell_word(c.name) << " "
                  << shell_word(program) << " " << shell_word(file) << "\n";
    }
    return ok ? Outcome::passed : Outcome::failed;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    int first = 1;
    for (; first < argc; ++first) {
        const std::string arg = argv[first];
        if (arg == "--wrapper" && first + 1 < argc) {
            options.wrapper = split_words(argv[++first]);
        } else if (arg == "--no-address-space-limits") {
            options.address_space_limits = false;
        } else if (arg == "--crlf") {
            options.crlf = true;
        } else if (arg == "--case" && first + 1 < argc) {
            options.only = argv[++first];
        } else if (arg == "--fail-allocations" && first + 1 < argc) {
            options.fail_allocations = std::filesystem::absolute(argv[++first]).string();
            if (!std::filesystem::exists(options.fail_allocations)) {
                std::cerr << "e2e_runner: no allocation-failure shim at "
                          << options.fail_allocations << "\n";
                return 2;
            }
        } else {
            break;
        }
    }
    if (argc - first < 2) {
        std::cerr << "usage: e2e_runner [--wrapper \"COMMAND WORDS\"] [--crlf] "
                     "[--no-address-space-limits] [--fail-allocations SHIM] [--case NAME] "
                     "PROGRAM CASEFILE...\n";
        return 2;
    }
    options.again = again_command(argv[0], options);
    // Absolute, because each case runs in a directory of its own.
    const std::string program = std::filesystem::absolute(argv[first]).string();
    int passed = 0;
    int failed = 0;
    int skipped = 0;
    try {
        for (int i = first + 1; i < argc; ++i) {
            const std::string file = std::filesystem::absolute(argv[i]).string();
            for (const Case& c : test_support::read_cases(argv[i])) {
                if (!chosen(options, c)) {
                    continue;
                }
                switch (run_case(options, program, file, c)) {
                case Outcome::passed:
                    ++passed;
                    break;
                case Outcome::failed:
                    ++failed;
                    break;
                case Outcome::skipped:
                    ++skipped;
                    break;
                }
            }
        }
    } catch (const test_support::CaseFileError& error) {
        std::cerr << error.what() << "\n";
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "e2e_runner: " << error.what() << "\n";
        return 2;
    }
    if (!options.only.empty() && passed + failed + skipped == 0) {
        std::cerr << "e2e_runner: no case named " << options.only << "\n";
        return 2;
    }
    std::cout << passed << " passed, " << failed << " failed, " << skipped << " skipped\n";
    return failed == 0 && passed > 0 ? 0 : 1;
}
