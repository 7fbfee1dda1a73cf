// Running the program under test: one way to start a child with its standard streams, working
// directory and environment set, and to wait for its status; reading what it wrote; giving up
// root's rights. Shared by every test that runs the built program.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

// A descriptor for Spawn's streams: the child starts with that stream closed.
constexpr int closed_stream = -2;

struct Spawn {
    std::vector<std::string> argv; // argv[0] is looked up in PATH when it has no slash
    std::string dir;               // the child's working directory, unless empty
    int in =
        -1; // descriptors for its standard streams; -1 leaves the stream, closed_stream closes it
    int out = -1;
    int err = -1;
    std::vector<std::pair<std::string, std::string>> env; // set in the child
    unsigned alarm_seconds = 0; // a SIGALRM ends the child after this, unless 0
    // Runs in the child last before the exec; false ends the child with status 126.
    std::function<bool()> before_exec;
};

// Starts the child: SIGPIPE at its default action, the streams, the directory and the
// environment set as spawn says. Status 126 from the child means the setting up failed, 127
// that the program could not be run.
inline pid_t spawn(const Spawn& spawn) {
    // Flush first, or the child would write our pending output a second time.
    std::cout.flush();
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid != 0) {
        return pid;
    }
    std::signal(SIGPIPE, SIG_DFL);
    if (spawn.alarm_seconds != 0) {
        alarm(spawn.alarm_seconds);
    }
    if (!spawn.dir.empty() && chdir(spawn.dir.c_str()) != 0) {
        _exit(126);
    }
    const std::pair<int, int> streams[] = {
        {spawn.in, STDIN_FILENO}, {spawn.out, STDOUT_FILENO}, {spawn.err, STDERR_FILENO}};
    for (const auto& [from, to] : streams) {
        if (from >= 0 && from != to && dup2(from, to) < 0) {
            _exit(126);
        }
    }
    for (const auto& [from, to] : streams) {
        if (from == closed_stream) {
            close(to);
        }
    }
    for (const auto& [name, value] : spawn.env) {
        setenv(name.c_str(), value.c_str(), 1);
    }
    if (spawn.before_exec && !spawn.before_exec()) {
        _exit(126);
    }
    std::vector<char*> argv;
    for (const auto& word : spawn.argv) {
        argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

// Waits for the child: its exit status, or minus the signal that ended it.
inline int wait_for(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

// Opens path for the child to write, emptied first (or appended to).
inline int open_for_writing(const std::string& path, bool append = false) {
    return open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC), 0644);
}

inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Reads up to count bytes from fd: fewer when it ends first.
inline std::string read_bytes(int fd, std::size_t count) {
    std::string bytes(count, '\0');
    std::size_t have = 0;
    while (have < count) {
        const ssize_t got = read(fd, bytes.data() + have, count - have);
        if (got <= 0) {
            break;
        }
        have += static_cast<std::size_t>(got);
    }
    bytes.resize(have);
    return bytes;
}

// Reads fd to its end.
inline std::string read_to_end(int fd) {
    std::string bytes;
    char block[1 << 16];
    for (;;) {
        const ssize_t got = read(fd, block, sizeof block);
        if (got <= 0) {
            return bytes;
        }
        bytes.append(block, static_cast<std::size_t>(got));
    }
}

// The user and group nobody, whose rights a run without root's takes.
constexpr uid_t nobody_id = 65534;

// As root: gives up root's rights for those of nobody, groups included; false when it cannot.
inline bool drop_root() {
    return setgroups(0, nullptr) == 0 && setgid(nobody_id) == 0 && setuid(nobody_id) == 0;
}

} // namespace test_support
