/*
 * Builds a temporary directory from a case, runs the program there once through spawn and gathers
 * what it left into an Observed. Order matters throughout: the case's files exist before their
 * sizes and contents are noted, a pipe is read before the child is waited for, and output files
 * are read after it has ended. The program works in work, while captured output and the allocation
 * mark lie beside that directory, apart from the case's own files.
 */
#include "support/sandbox.hpp"

#include "support/process.hpp"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <stdexcept>

namespace test_support {
namespace {

[[noreturn]] void setup_failed(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

// A writer that opens the FIFO (which waits for the reader) and closes it at once; it first
// closes inherited_fd, unless that is -1.
pid_t start_fifo_writer(const std::string& path, int inherited_fd) {
    const pid_t pid = fork();
    if (pid == 0) {
        // This child never execs, so O_CLOEXEC does not close the pipe's read end for it. Blocked
        // on the FIFO with that end open, it would keep a reader alive after the runner closes its
        // own, and the program's writes would not fail.
        if (inherited_fd >= 0) {
            close(inherited_fd);
        }
        // The open below blocks until the FIFO has a reader; if the program never opens it, the
        // alarm ends the writer.
        alarm(case_seconds);
        const int fd = open(path.c_str(), O_WRONLY);
        _exit(fd >= 0 && close(fd) == 0 ? 0 : 1);
    }
    return pid;
}

// Where a stream goes when it is a file of the case: its path, and whether it is appended to.
struct StreamFile {
    std::string path;
    bool append = false;
    std::size_t size_before = 0;
};

// Must be called before the program starts. Only a file appended to has a part to skip: 10 bytes
// already there give size_before 10, and if the file grows to 14, added_bytes returns the last 4.
// A missing file gives 0, because file_size returns no usable size on error.
StreamFile stream_file(const std::string& work, const std::string& name, bool append) {
    StreamFile file{work + "/" + name, append, 0};
    if (name.empty()) {
        return file;
    }
    std::error_code missing;
    const auto size = std::filesystem::file_size(file.path, missing);
    file.size_before = missing || !append ? 0 : static_cast<std::size_t>(size);
    return file;
}

std::string added_bytes(const StreamFile& file) {
    return read_file(file.path).substr(file.size_before);
}

} // namespace

// The trial needs a child because the runner could not take root's rights back. access checks the
// real user id, which setuid as root changes too, so the answer holds for nobody.
bool can_run_unprivileged(const std::string& program) {
    const pid_t pid = fork();
    if (pid == 0) {
        _exit(drop_root() && access(program.c_str(), X_OK) == 0 ? 0 : 1);
    }
    int wait_status = 0;
    waitpid(pid, &wait_status, 0);
    return WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0;
}

Observed run_in_sandbox(const Case& c, const Launch& launch) {
    Observed seen;
    // Where the system's temporary files go, as TMPDIR says, like the benchmarks and the fuzz
    // harnesses.
    const char* const tmpdir = std::getenv("TMPDIR");
    std::string dir_template = (tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp");
    dir_template += "/tarvek-e2e-XXXXXX";
    const char* dir = mkdtemp(dir_template.data());
    if (dir == nullptr) {
        setup_failed("mkdtemp");
    }
    const std::string root = dir;
    const std::string work = root + "/work";
    mkdir(work.c_str(), 0755);
    for (const auto& [name, bytes] : c.files) {
        write_file(work + "/" + name, bytes);
    }
    for (const auto& name : c.dirs) {
        mkdir((work + "/" + name).c_str(), 0755);
    }
    for (const auto& name : c.fifos) {
        mkfifo((work + "/" + name).c_str(), 0644);
    }
    // Modes come last, since one without write permission could stop the runner from writing the
    // case's files.
    for (const auto& [name, mode] : c.modes) {
        chmod((work + "/" + name).c_str(), mode);
    }
    int pipe_fds[2] = {-1, -1};
    if (c.sink == Sink::pipe || c.sink == Sink::slow_pipe) {
        if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
            setup_failed("pipe");
        }
        // With no bytes to read, the reader is gone before the program starts, so its first write
        // already meets a broken pipe. The -1 marks that nothing is left to read or close.
        if (c.sink == Sink::pipe && c.pipe_bytes == 0) {
            close(pipe_fds[0]);
            pipe_fds[0] = -1;
        }
        // The flag belongs to the pipe, so the program's standard output inherits it.
        if (c.sink == Sink::slow_pipe &&
            fcntl(pipe_fds[1], F_SETFL, fcntl(pipe_fds[1], F_GETFL) | O_NONBLOCK) != 0) {
            setup_failed("fcntl");
        }
    }
    const std::string out_path = root + "/stdout";
    const std::string err_path = root + "/stderr";
    const std::string mark_path = root + "/allocation-failed";
    const StreamFile out_file = stream_file(work, c.sink_name, c.sink == Sink::case_end);
    const StreamFile err_file = stream_file(work, c.err_sink_name, c.err_sink == Sink::case_end);

    Spawn spawn;
    spawn.argv = launch.command;
    spawn.argv.insert(spawn.argv.end(), c.args.begin(), c.args.end());
    // spawn enters this directory before before_exec drops root's rights. The directory above has
    // mkdtemp's mode 0700, so nobody could not reach this one by its path.
    spawn.dir = work;
    spawn.alarm_seconds = case_seconds;
    spawn.in = c.stdin_closed ? dup(STDIN_FILENO) : open("/dev/null", O_RDONLY | O_CLOEXEC);
    switch (c.sink) {
    case Sink::file:
        spawn.out = open_for_writing(out_path);
        break;
    case Sink::full:
        spawn.out = open("/dev/full", O_WRONLY | O_CLOEXEC);
        break;
    case Sink::pipe:
    case Sink::slow_pipe:
        spawn.out = pipe_fds[1];
        break;
    case Sink::case_file:
    case Sink::case_end:
        spawn.out = open_for_writing(out_file.path, out_file.append);
        break;
    case Sink::case_rw:
        spawn.out = open(out_file.path.c_str(), O_RDWR | O_CLOEXEC);
        break;
    case Sink::out: // for stderr only
    case Sink::closed:
        spawn.out = dup(STDOUT_FILENO);
        break;
    }
    if (c.err_sink == Sink::file) {
        spawn.err = open_for_writing(err_path);
    } else if (c.err_sink == Sink::out) {
        spawn.err = spawn.out;
    } else if (c.err_sink == Sink::closed) {
        spawn.err = dup(STDERR_FILENO);
    } else if (c.err_sink == Sink::case_rw) {
        spawn.err = open(err_file.path.c_str(), O_RDWR | O_CLOEXEC);
    } else {
        spawn.err = open_for_writing(err_file.path, err_file.append);
    }
    if (spawn.in < 0 || spawn.out < 0 || spawn.err < 0) {
        setup_failed("opening the case's streams");
    }
    // Each of the runner's own descriptors above is closed here once the child has started.
    const int opened_in = spawn.in;
    const int opened_out = spawn.out;
    const int opened_err = spawn.err;
    if (c.stdin_closed) {
        spawn.in = closed_stream;
    }
    if (c.sink == Sink::closed) {
        spawn.out = closed_stream;
    }
    if (c.err_sink == Sink::closed) {
        spawn.err = closed_stream;
    }
    // Read after the streams are opened, so a file emptied by that opening is not counted as
    // changed by the program. A missing file reads as empty.
    std::map<std::string, std::string> unchanged_before;
    for (const std::string& name : c.unchanged) {
        unchanged_before[name] = read_file(work + "/" + name);
    }
    // The shift turns MiB into bytes: 64 becomes 67108864. With 0, before_exec sets no limit.
    const rlim_t address_space = static_cast<rlim_t>(c.address_space_mib) << 20;
    spawn.before_exec = [drop = launch.drop_root, address_space] {
        if (address_space != 0) {
            const rlimit limit{address_space, address_space};
            if (setrlimit(RLIMIT_AS, &limit) != 0) {
                return false;
            }
        }
        return !drop || drop_root();
    };
    spawn.env = c.env;
    // Appended after the case's own variables, so these win when a name occurs twice: spawn sets
    // them in order, overwriting.
    if (launch.fail_at > 0) {
        spawn.env.insert(spawn.env.end(),
                         {{"LD_PRELOAD", launch.fail_allocations},
                          {"TARVEK_FAIL_ALLOCATION", std::to_string(launch.fail_at)},
                          {"TARVEK_FAIL_ALLOCATION_MARK", mark_path},
                          // The sanitizers' runtime need not come first: the shim passes every
                          // other allocation on to it.
                          {"ASAN_OPTIONS", "verify_asan_link_order=0"}});
    }
    const pid_t pid = test_support::spawn(spawn);
    // The child has its copies; the write end of a pipe must close here for the reader's end.
    close(opened_in);
    close(opened_out);
    // A shared descriptor must be closed only once.
    if (opened_err != opened_out) {
        close(opened_err);
    }

    // Started after the runner has closed the pipe's write end. A writer that inherited it while
    // blocked on its FIFO would keep read_to_end from seeing the end.
    std::vector<pid_t> writers;
    for (const auto& name : c.fifos) {
        writers.push_back(start_fifo_writer(work + "/" + name, pipe_fds[0]));
    }
    if (c.sink == Sink::pipe) {
        if (pipe_fds[0] >= 0) {
            seen.out = read_bytes(pipe_fds[0], c.pipe_bytes);
            close(pipe_fds[0]);
        }
    }
    if (c.sink == Sink::slow_pipe) {
        // A reader that comes late: the program finds the pipe full and must wait for room.
        usleep(200000);
        seen.out = read_to_end(pipe_fds[0]);
        close(pipe_fds[0]);
    }
    // Comes after the pipe is read, since a program waiting for room in a full pipe would not end
    // before its alarm.
    seen.status = wait_for(pid);
    // If the program never opened a FIFO, this can last until that writer's alarm.
    for (const pid_t writer : writers) {
        waitpid(writer, nullptr, 0);
    }

    if (c.sink == Sink::file) {
        seen.out = read_file(out_path);
    } else if (c.sink == Sink::case_file || c.sink == Sink::case_end) {
        seen.out = added_bytes(out_file);
    }
    if (c.err_sink == Sink::file) {
        seen.err = read_file(err_path);
    } else if (c.err_sink != Sink::out && c.err_sink != Sink::closed) {
        seen.err = added_bytes(err_file);
    }
    for (const auto& [name, bytes] : unchanged_before) {
        if (read_file(work + "/" + name) != bytes) {
            seen.changed.push_back(name);
        }
    }
    // The mark lies under root, so look for it before the removal. The error_code overload keeps a
    // failed removal from throwing and losing the result.
    seen.allocation_failed = std::filesystem::exists(mark_path);
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    return seen;
}

} // namespace test_support
