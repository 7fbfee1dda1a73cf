// Runs the built program on input that arrives while it runs: a FIFO and a pipe read as
// /dev/stdin whose writer keeps them open, and a pseudo-terminal that hangs up. Each result
// must show before the writer sends more, a Ctrl-Z must end the run while the writer still
// holds the input open, and a read error must come after the results of every complete line.
#include "expected_texts.hpp"
#include "support/process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Long enough for any machine to pass a line through; a hang fails the case instead.
constexpr int wait_ms = 20000;

const std::string pair = "302513N 0180655E 321255N 0153155E";
const std::string result =
    "302513N 0180655E   321255N 0153155E     196.4     170.7     316.1     309.8\xf8\n";

struct Run {
    pid_t pid = -1;
    int out = -1; // the read end of the program's standard output
    std::filesystem::path err;
};

// Starts the program with standard input from in_fd, standard output into a pipe and
// standard error into a file.
Run start(const std::string& program, const std::vector<std::string>& args, int in_fd,
          const std::filesystem::path& dir) {
    Run run;
    run.err = dir / "stderr";
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        std::perror("pipe");
        std::exit(2);
    }
    test_support::Spawn spawn;
    spawn.argv = {program};
    spawn.argv.insert(spawn.argv.end(), args.begin(), args.end());
    spawn.in = in_fd;
    spawn.out = fds[1];
    spawn.err = test_support::open_for_writing(run.err.string());
    spawn.alarm_seconds = wait_ms / 1000 * 3;
    run.pid = test_support::spawn(spawn);
    close(fds[1]);
    close(spawn.err);
    run.out = fds[0];
    return run;
}

// Reads standard output until it holds expected bytes in all (or it ends, or time is up).
bool read_until(int fd, std::string& all, std::size_t bytes) {
    while (all.size() < bytes) {
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, wait_ms) <= 0) {
            return false;
        }
        char chunk[4096];
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got <= 0) {
            return false;
        }
        all.append(chunk, static_cast<std::size_t>(got));
    }
    return true;
}

// Waits for the program to end, within wait_ms; -1 when it is still running then.
int finish(Run& run, std::string& out) {
    read_until(run.out, out, std::string::npos);
    close(run.out);
    siginfo_t info{};
    for (int waited = 0;
         waitid(P_PID, static_cast<id_t>(run.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == 0;
         waited += 10) {
        if (waited > wait_ms) {
            kill(run.pid, SIGKILL);
            test_support::wait_for(run.pid);
            return -1;
        }
        usleep(10000);
    }
    return test_support::wait_for(run.pid);
}

bool write_text(int fd, const std::string& text) {
    return write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

bool report(const char* name, bool ok, const std::string& why) {
    std::cout << (ok ? "ok     " : "FAILED ") << name << "\n";
    if (!ok) {
        std::cout << "  " << why << "\n";
    }
    return ok;
}

// The writer sends a line, waits for its result, sends another and a Ctrl-Z, and keeps the
// input open until the program has ended.
bool writer_keeps_it_open(const char* name, const std::string& program, bool fifo,
                          const std::filesystem::path& dir) {
    int input[2] = {-1, -1};
    std::vector<std::string> args{"/dev/stdin", "/C"};
    int program_stdin = -1;
    if (fifo) {
        const auto path = dir / "pairs.fifo";
        mkfifo(path.c_str(), 0644);
        // Read-write, so that opening waits for nobody; the program opens it by name.
        input[1] = open(path.c_str(), O_RDWR | O_CLOEXEC);
        args[0] = path.string();
        program_stdin = open("/dev/null", O_RDONLY);
    } else {
        if (pipe2(input, O_CLOEXEC) != 0) {
            std::perror("pipe");
            return false;
        }
        program_stdin = input[0];
    }
    Run run = start(program, args, program_stdin, dir);
    close(program_stdin);

    const std::string before = expected::banner + expected::header;
    std::string out;
    bool ok = write_text(input[1], pair + "\r\n:second\r\n");
    ok = ok && read_until(run.out, out, before.size() + result.size() + 7);
    const bool streamed = ok && out == before + result + "second\n";
    if (!streamed) {
        // The failure is known: the end of the input lets the program end now rather than
        // after finish's wait.
        close(input[1]);
        input[1] = -1;
    }
    ok = ok && write_text(input[1], pair + "\n\x1a" + pair + "\n");
    const int status = finish(run, out);
    if (input[1] >= 0) {
        close(input[1]);
    }
    const std::string err = test_support::read_file(run.err);
    std::string why;
    if (!streamed) {
        why = "the first result did not show while the writer waited";
    } else if (status != 0) {
        why = status < 0 ? "still running after the Ctrl-Z" : "status " + std::to_string(status);
    } else if (out != before + result + "second\n" + result || !err.empty()) {
        why = "output differs: " + std::to_string(out.size()) + " bytes, stderr " + err;
    }
    return report(name, why.empty(), why);
}

// Whether the process sleeps, as it does while it waits in a read.
bool sleeping(pid_t pid) {
    const std::string stat = test_support::read_file("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t paren = stat.rfind(')');
    return paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] == 'S';
}

// Three lines and part of a fourth arrive on a terminal, then the terminal hangs up while the
// program waits in its read: the three results, then the read error, status 1.
bool terminal_hangs_up(const std::string& program, const std::filesystem::path& dir) {
    int master = -1;
    int slave = -1;
    termios raw{};
    cfmakeraw(&raw);
    char slave_name[256];
    if (openpty(&master, &slave, slave_name, &raw, nullptr) != 0) {
        std::perror("openpty");
        return false;
    }
    fcntl(master, F_SETFD, FD_CLOEXEC);
    const int program_stdin = open("/dev/null", O_RDONLY);
    Run run = start(program, {slave_name}, program_stdin, dir);
    close(program_stdin);
    close(slave);

    const std::string three = expected::banner + expected::header + result + result + result;
    std::string out;
    bool ok = write_text(master, pair + "\n" + pair + "\r\n" + pair + "\n" + pair.substr(0, 20));
    ok = ok && read_until(run.out, out, three.size());
    for (int waited = 0; ok && !sleeping(run.pid) && waited < wait_ms; waited += 10) {
        usleep(10000);
    }
    usleep(100000); // asleep is not yet in the read: give it that moment
    close(master);
    const int status = finish(run, out);
    const std::string err = test_support::read_file(run.err);
    const std::string expected_err = "Error reading file " + std::string(slave_name) + "\a\n";
    std::string why;
    if (!ok) {
        why = "the results did not show before the hang-up";
    } else if (status != 1 || out != three || err != expected_err) {
        why = "status " + std::to_string(status) + ", " + std::to_string(out.size()) +
              " bytes of output (expected " + std::to_string(three.size()) + "), stderr \"" + err +
              "\"";
    }
    return report("terminal hangs up: every complete line's result, then the read error",
                  ok && why.empty(), why);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: stream_test PROGRAM\n";
        return 2;
    }
    std::signal(SIGPIPE, SIG_IGN);
    const std::string program = std::filesystem::absolute(argv[1]).string();
    const auto dir =
        std::filesystem::temp_directory_path() / ("tarvek-stream-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    int failed = 0;
    failed += !writer_keeps_it_open("FIFO held open: results stream, Ctrl-Z ends the run", program,
                                    true, dir);
    failed += !writer_keeps_it_open("pipe read as /dev/stdin: results stream, Ctrl-Z ends the run",
                                    program, false, dir);
    failed += !terminal_hangs_up(program, dir);
    std::filesystem::remove_all(dir);
    std::cout << 3 - failed << " passed, " << failed << " failed\n";
    return failed == 0 ? 0 : 1;
}
