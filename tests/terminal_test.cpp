// Runs the built program with standard output or standard error on a pseudo-terminal and
// checks what a terminal user sees: the program's own code page 437 texts as UTF-8, user text
// unchanged, and the other, redirected stream still byte for byte.
#include "expected_texts.hpp"
#include "support/process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string file;       // written as coord.txt in the working directory when not empty
    bool stdout_terminal;   // otherwise standard error is the terminal
    std::string terminal;   // expected bytes on the terminal stream
    std::string redirected; // expected bytes on the other stream
};

// The program's own code page 437 bytes as a UTF-8 terminal must show them.
std::string shown_on_terminal(const std::string& cp437) {
    std::string out;
    for (const char c : cp437) {
        switch (static_cast<unsigned char>(c)) {
        case 0xDA:
            out += "┌";
            break;
        case 0xC4:
            out += "─";
            break;
        case 0xBF:
            out += "┐";
            break;
        case 0xB3:
            out += "│";
            break;
        case 0xC0:
            out += "└";
            break;
        case 0xD9:
            out += "┘";
            break;
        case 0xF8:
            out += "°";
            break;
        default:
            out += c;
            break;
        }
    }
    return out;
}

const std::string result =
    "302513N 0180655E   321255N 0153155E     196.4     170.7     316.1     309.8\xf8\n";

std::string read_all(int fd) {
    std::string out;
    char chunk[4096];
    for (;;) {
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got <= 0) {
            return out;
        }
        out.append(chunk, static_cast<std::size_t>(got));
    }
}

bool run(const std::string& program, const std::filesystem::path& dir, const Case& c) {
    if (!c.file.empty()) {
        test_support::write_file(dir / "coord.txt", c.file);
    }
    int master = -1;
    int slave = -1;
    termios raw{};
    cfmakeraw(&raw); // no newline translation: the bytes as the program wrote them
    if (openpty(&master, &slave, nullptr, &raw, nullptr) != 0) {
        std::perror("openpty");
        return false;
    }
    fcntl(master, F_SETFD, FD_CLOEXEC);
    const std::filesystem::path other = dir / "redirected";
    const int file = test_support::open_for_writing(other.string());
    test_support::Spawn spawn;
    spawn.argv = {program};
    spawn.argv.insert(spawn.argv.end(), c.args.begin(), c.args.end());
    spawn.dir = dir.string();
    spawn.out = c.stdout_terminal ? slave : file;
    spawn.err = c.stdout_terminal ? file : slave;
    const pid_t pid = test_support::spawn(spawn);
    close(slave);
    close(file);
    // Read while the program runs; the terminal reports EIO once the last writer is gone.
    const std::string terminal = read_all(master);
    close(master);
    test_support::wait_for(pid);
    const std::string redirected = test_support::read_file(other);

    const bool ok = terminal == c.terminal && redirected == c.redirected;
    std::cout << (ok ? "ok     " : "FAILED ") << c.name << "\n";
    if (!ok) {
        std::cout << "  terminal:   " << terminal.size() << " bytes, expected " << c.terminal.size()
                  << "\n  redirected: " << redirected.size() << " bytes, expected "
                  << c.redirected.size() << "\n";
    }
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: terminal_test PROGRAM\n";
        return 2;
    }
    const std::string program = std::filesystem::absolute(argv[1]).string();
    const Case cases[] = {
        {"result line on a terminal: box and degree sign as UTF-8",
         {"302513N", "0180655E", "321255N", "0153155E"},
         "",
         true,
         shown_on_terminal(expected::banner + expected::header + result),
         ""},
        {"echoed comment: user bytes unchanged on a terminal",
         {"coord.txt", "/C"},
         ":caf\x82 \xe1\n",
         true,
         shown_on_terminal(expected::banner + expected::header) + "caf\x82 \xe1\n",
         ""},
        {"file name in a message: unchanged on a terminal",
         {"caf\x82.txt"},
         "",
         false,
         "Can't open file caf\x82.txt\a\n",
         expected::banner},
        {"usage on a terminal, banner redirected",
         {},
         "",
         false,
         shown_on_terminal(expected::usage),
         expected::banner},
        {"usage redirected, banner on a terminal", {}, "", true, expected::banner, expected::usage},
    };
    int passed = 0;
    int failed = 0;
    for (const Case& c : cases) {
        const auto dir =
            std::filesystem::temp_directory_path() /
            ("tarvek-terminal-" + std::to_string(getpid()) + "-" + std::to_string(passed + failed));
        std::filesystem::create_directories(dir);
        const bool ok = run(program, dir, c);
        std::filesystem::remove_all(dir);
        ok ? ++passed : ++failed;
    }
    std::cout << passed << " passed, " << failed << " failed\n";
    return failed == 0 ? 0 : 1;
}
