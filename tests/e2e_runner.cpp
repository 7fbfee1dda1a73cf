// Runs the built program on the cases of one case file and compares its exact standard output,
// standard error and exit status with the expected bytes.
//
// A case file is a list of cases; a line starting with '#' is a comment:
//
//   case NAME: what the case shows, or which fault it guards against
//   args: WORD...           program arguments; a word may be a "quoted" string
//   file NAME: VALUE        a file created in the case's working directory
//   dir NAME:               a directory created there
//   fifo NAME:              a FIFO created there; a writer opens it and closes it at once
//   mode NAME: OCTAL        the permissions of a file created above
//   user: nobody            run without root's rights: as root, under uid and gid 65534 (the
//                           case is skipped, and says so, when that is impossible)
//   stdout to: WHERE        /dev/full, or "pipe closed after N bytes": the reader takes N bytes
//                           (compared with stdout) and closes the pipe; N = 0 closes it first;
//                           or "file NAME" (emptied first, as > does) or "end of file NAME"
//                           (appended to, as >> does), a file of the case: stdout is compared
//                           with the bytes the run added to it
//   stderr to: WHERE        "file NAME" or "end of file NAME", as for stdout, or "stdout": the
//                           same file as stdout, as 2>&1 makes it (stderr is then empty)
//   out of memory:          with --fail-allocations, also run the case once for each
//                           allocation the program makes, with that one failing: each run gives
//                           the expected result, or "Not enough memory\a\n" on stderr, status
//                           1 and a beginning of the expected stdout
//   posix only:             skipped with --crlf: SIGPIPE and file permissions for another
//                           user are not Windows behaviours
//   status: N               the exit status, or -SIGNAL when a signal ended the program
//   stdout: VALUE
//   stderr: VALUE
//
// A VALUE is a sequence of "quoted strings" with C escapes (\n \r \t \a \0 \\ \" \xHH), each
// optionally preceded by COUNT* to repeat it, and the macros @banner, @header and @usage.
// A line that starts with blanks continues the field above it.
//
//   e2e_runner [--wrapper "COMMAND WORDS"] [--crlf] [--fail-allocations SHIM] PROGRAM CASEFILE...
//
// --wrapper runs the program through a command, such as an emulator, split at blanks; --crlf
// expects every newline of standard output and standard error as a carriage return and a line
// feed, as the text streams of Windows write it. --fail-allocations preloads SHIM, a library
// that makes the Nth allocation fail (TARVEK_FAIL_ALLOCATION=N) and then creates the file
// TARVEK_FAIL_ALLOCATION_MARK names.
//
// Every case runs with the default action for SIGPIPE and ends by SIGALRM after
// case_seconds, so a hang fails the case instead of the whole test run.
#include "expected_texts.hpp"
#include "support/process.hpp"

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr unsigned case_seconds = 60;

constexpr uid_t nobody_id = 65534;

// Where a stream of the program goes: a file of the runner's (the default), /dev/full, a pipe,
// a pipe left non-blocking that is read late, a file of the case (emptied first, appended to,
// or opened for reading and writing as by 1<>), standard output, or nowhere (closed).
enum class Sink { file, full, pipe, slow_pipe, case_file, case_end, case_rw, out, closed };

struct Case {
    std::string name;
    int line = 0;
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> dirs;
    std::vector<std::string> fifos;
    std::vector<std::pair<std::string, mode_t>> modes;
    bool unprivileged = false;
    bool posix_only = false;
    Sink sink = Sink::file;
    std::string sink_name;
    Sink err_sink = Sink::file;
    std::string err_sink_name;
    std::size_t pipe_bytes = 0;
    bool stdin_closed = false;
    std::vector<std::string> unchanged; // files of the case that must keep their bytes
    std::size_t address_space_mib = 0;  // a limit on the program's virtual memory, unless 0
    std::vector<std::pair<std::string, std::string>> env; // set for the program
    bool out_of_memory = false;
    int status = 0;
    std::string out;
    std::string err;
};

const std::map<std::string, std::string>& macros() {
    static const std::map<std::string, std::string> table = {
        {"@banner", expected::banner},
        {"@header", expected::header},
        {"@usage", expected::usage},
    };
    return table;
}

[[noreturn]] void syntax_error(const std::string& file, int line, const std::string& what) {
    std::cerr << file << ":" << line << ": " << what << "\n";
    std::exit(2);
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Parses one "quoted" string starting at text[pos] == '"'; returns its bytes.
std::string parse_quoted(const std::string& text, std::size_t& pos, const std::string& file,
                         int line) {
    std::string out;
    ++pos;
    while (pos < text.size() && text[pos] != '"') {
        char c = text[pos++];
        if (c != '\\') {
            out += c;
            continue;
        }
        if (pos >= text.size()) {
            syntax_error(file, line, "escape at end of line");
        }
        c = text[pos++];
        switch (c) {
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'a':
            out += '\a';
            break;
        case '0':
            out += '\0';
            break;
        case '\\':
            out += '\\';
            break;
        case '"':
            out += '"';
            break;
        case 'x': {
            const int hi = pos < text.size() ? hex_digit(text[pos]) : -1;
            const int lo = pos + 1 < text.size() ? hex_digit(text[pos + 1]) : -1;
            if (hi < 0 || lo < 0) {
                syntax_error(file, line, "\\x needs two hex digits");
            }
            out += static_cast<char>(hi * 16 + lo);
            pos += 2;
            break;
        }
        default:
            syntax_error(file, line, std::string("unknown escape \\") + c);
        }
    }
    if (pos >= text.size()) {
        syntax_error(file, line, "unterminated string");
    }
    ++pos;
    return out;
}

std::string parse_value(const std::string& text, const std::string& file, int line) {
    std::string out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char c = text[pos];
        if (c == ' ' || c == '\t') {
            ++pos;
        } else if (c == '"') {
            out += parse_quoted(text, pos, file, line);
        } else if (c == '@') {
            std::size_t end = pos + 1;
            while (end < text.size() && std::isalpha(static_cast<unsigned char>(text[end]))) {
                ++end;
            }
            const auto it = macros().find(text.substr(pos, end - pos));
            if (it == macros().end()) {
                syntax_error(file, line, "unknown macro " + text.substr(pos, end - pos));
            }
            out += it->second;
            pos = end;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            std::size_t end = pos;
            while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) {
                ++end;
            }
            if (end + 1 >= text.size() || text[end] != '*' || text[end + 1] != '"') {
                syntax_error(file, line, "expected COUNT*\"text\"");
            }
            const long count = std::stol(text.substr(pos, end - pos));
            pos = end + 1;
            const std::string piece = parse_quoted(text, pos, file, line);
            for (long i = 0; i < count; ++i) {
                out += piece;
            }
        } else {
            syntax_error(file, line, std::string("unexpected character '") + c + "'");
        }
    }
    return out;
}

std::vector<std::string> parse_args(const std::string& text, const std::string& file, int line) {
    std::vector<std::string> args;
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (text[pos] == ' ' || text[pos] == '\t') {
            ++pos;
        } else if (text[pos] == '"') {
            args.push_back(parse_quoted(text, pos, file, line));
        } else {
            const std::size_t end = text.find_first_of(" \t", pos);
            args.push_back(text.substr(pos, end == std::string::npos ? end : end - pos));
            pos = end == std::string::npos ? text.size() : end;
        }
    }
    return args;
}

// "file NAME", "end of file NAME" or "read-write file NAME": a file of the case; "closed";
// false for any other words.
bool parse_case_file(const std::vector<std::string>& words, Sink& sink, std::string& name) {
    if (words == std::vector<std::string>{"closed"}) {
        sink = Sink::closed;
        return true;
    }
    if (words.size() == 2 && words[0] == "file") {
        sink = Sink::case_file;
    } else if (words.size() == 4 && words[0] == "end" && words[1] == "of" && words[2] == "file") {
        sink = Sink::case_end;
    } else if (words.size() == 3 && words[0] == "read-write" && words[1] == "file") {
        sink = Sink::case_rw;
    } else {
        return false;
    }
    name = words.back();
    return true;
}

void parse_sink(Case& c, const std::string& value, const std::string& file, int line) {
    const std::vector<std::string> words = parse_args(value, file, line);
    if (words == std::vector<std::string>{"/dev/full"}) {
        c.sink = Sink::full;
        return;
    }
    if (parse_case_file(words, c.sink, c.sink_name)) {
        return;
    }
    if (words == std::vector<std::string>{"non-blocking", "pipe"}) {
        c.sink = Sink::slow_pipe;
        return;
    }
    if (words.size() != 5 || words[0] != "pipe" || words[1] != "closed" || words[2] != "after" ||
        words[4] != "bytes" || words[3].find_first_not_of("0123456789") != std::string::npos) {
        syntax_error(file, line,
                     "stdout to: /dev/full, pipe closed after N bytes, non-blocking pipe, closed, "
                     "file NAME, end of file NAME or read-write file NAME");
    }
    c.sink = Sink::pipe;
    c.pipe_bytes = std::stoul(words[3]);
}

std::vector<Case> parse_cases(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        syntax_error(path, 0, "cannot open case file");
    }
    // Join continuation lines first, remembering where each logical line started.
    std::vector<std::pair<int, std::string>> lines;
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        if (raw.empty() || raw[0] == '#') {
            continue;
        }
        if ((raw[0] == ' ' || raw[0] == '\t') && !lines.empty()) {
            lines.back().second += raw;
        } else {
            lines.emplace_back(number, raw);
        }
    }

    std::vector<Case> cases;
    for (const auto& [line, text] : lines) {
        if (text.rfind("case ", 0) == 0) {
            Case c;
            c.name = text.substr(5);
            c.line = line;
            cases.push_back(c);
            continue;
        }
        const std::size_t colon = text.find(':');
        if (colon == std::string::npos) {
            syntax_error(path, line, "expected KEY: VALUE");
        }
        const std::string key = text.substr(0, colon);
        const std::string value = text.substr(colon + 1);
        if (cases.empty()) {
            syntax_error(path, line, "field before the first case");
        }
        Case& c = cases.back();
        if (key == "args") {
            c.args = parse_args(value, path, line);
        } else if (key.rfind("file ", 0) == 0) {
            c.files.emplace_back(key.substr(5), parse_value(value, path, line));
        } else if (key.rfind("env ", 0) == 0) {
            c.env.emplace_back(key.substr(4), parse_value(value, path, line));
        } else if (key.rfind("dir ", 0) == 0) {
            c.dirs.push_back(key.substr(4));
        } else if (key.rfind("fifo ", 0) == 0) {
            c.fifos.push_back(key.substr(5));
        } else if (key.rfind("mode ", 0) == 0) {
            c.modes.emplace_back(key.substr(5), static_cast<mode_t>(std::stoul(value, nullptr, 8)));
        } else if (key == "user") {
            if (parse_args(value, path, line) != std::vector<std::string>{"nobody"}) {
                syntax_error(path, line, "user must be nobody");
            }
            c.unprivileged = true;
        } else if (key == "posix only") {
            c.posix_only = true;
        } else if (key == "stdout to") {
            parse_sink(c, value, path, line);
        } else if (key == "stderr to") {
            const std::vector<std::string> words = parse_args(value, path, line);
            if (words == std::vector<std::string>{"stdout"}) {
                c.err_sink = Sink::out;
            } else if (!parse_case_file(words, c.err_sink, c.err_sink_name)) {
                syntax_error(path, line,
                             "stderr to: stdout, closed, file NAME, end of file NAME or "
                             "read-write file NAME");
            }
        } else if (key == "stdin") {
            if (parse_args(value, path, line) != std::vector<std::string>{"closed"}) {
                syntax_error(path, line, "stdin: closed");
            }
            c.stdin_closed = true;
        } else if (key == "unchanged") {
            const std::vector<std::string> names = parse_args(value, path, line);
            c.unchanged.insert(c.unchanged.end(), names.begin(), names.end());
        } else if (key == "address space") {
            const std::vector<std::string> words = parse_args(value, path, line);
            if (words.size() != 2 || words[1] != "MiB" ||
                words[0].find_first_not_of("0123456789") != std::string::npos) {
                syntax_error(path, line, "address space: N MiB");
            }
            c.address_space_mib = std::stoul(words[0]);
        } else if (key == "out of memory") {
            c.out_of_memory = true;
        } else if (key == "status") {
            c.status = std::stoi(value);
        } else if (key == "stdout") {
            c.out = parse_value(value, path, line);
        } else if (key == "stderr") {
            c.err = parse_value(value, path, line);
        } else {
            syntax_error(path, line, "unknown key " + key);
        }
    }
    return cases;
}

std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_all(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::string escaped(const std::string& bytes, std::size_t from, std::size_t count) {
    std::string out;
    for (std::size_t i = from; i < bytes.size() && i < from + count; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\\' || c == '"') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

bool same(const char* what, const std::string& expected, const std::string& actual) {
    if (expected == actual) {
        return true;
    }
    std::size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) {
        ++at;
    }
    const std::size_t from = at > 40 ? at - 40 : 0;
    std::cout << "  " << what << " differs at byte " << at << " (expected " << expected.size()
              << " bytes, got " << actual.size() << ")\n"
              << "    expected: \"" << escaped(expected, from, 120) << "\"\n"
              << "    actual:   \"" << escaped(actual, from, 120) << "\"\n";
    return false;
}

struct Options {
    std::vector<std::string> wrapper;
    bool crlf = false;
    std::string fail_allocations; // the allocation-failure shim, when the cases ask for it
    bool address_space_limits = true; // false for sanitizer builds, which reserve terabytes
};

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

bool drop_root() {
    return setgroups(0, nullptr) == 0 && setgid(nobody_id) == 0 && setuid(nobody_id) == 0;
}

// As root: whether the program can be run under uid and gid 65534.
bool can_run_unprivileged(const std::string& program) {
    const pid_t pid = fork();
    if (pid == 0) {
        _exit(drop_root() && access(program.c_str(), X_OK) == 0 ? 0 : 1);
    }
    int wait_status = 0;
    waitpid(pid, &wait_status, 0);
    return WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0;
}

// A writer that opens the FIFO (which waits for the reader) and closes it at once; it first
// closes inherited_fd, unless that is -1.
pid_t start_fifo_writer(const std::string& path, int inherited_fd) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (inherited_fd >= 0) {
            close(inherited_fd);
        }
        alarm(case_seconds);
        const int fd = open(path.c_str(), O_WRONLY);
        _exit(fd >= 0 && close(fd) == 0 ? 0 : 1);
    }
    return pid;
}

// Reads up to count bytes from fd.
std::string read_bytes(int fd, std::size_t count) {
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
std::string read_to_end(int fd) {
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

enum class Outcome { passed, failed, skipped };

// What one run of the program gave.
struct Observed {
    std::string out;
    std::string err;
    int status = 0;
    bool allocation_failed = false; // the allocation chosen to fail was made, and failed
    std::vector<std::string> changed; // files of the case that had to stay unchanged and did not
};

// Where a stream goes when it is a file of the case: its path, and whether it is appended to.
struct CaseFile {
    std::string path;
    bool append = false;
    std::size_t size_before = 0;
};

CaseFile case_file(const std::string& work, const std::string& name, bool append) {
    CaseFile file{work + "/" + name, append, 0};
    if (name.empty()) {
        return file;
    }
    std::error_code missing;
    const auto size = std::filesystem::file_size(file.path, missing);
    file.size_before = missing || !append ? 0 : static_cast<std::size_t>(size);
    return file;
}

std::string added_bytes(const CaseFile& file) {
    return read_all(file.path).substr(file.size_before);
}

// Runs the case once in a new working directory; fail_at > 0 makes that allocation of the
// program fail.
Observed run_once(const Options& options, const std::string& program, const Case& c, bool drop,
                  long fail_at) {
    Observed seen;
    char dir_template[] = "/tmp/tarvek-e2e-XXXXXX";
    const char* dir = mkdtemp(dir_template);
    if (dir == nullptr) {
        std::perror("mkdtemp");
        std::exit(2);
    }
    const std::string root = dir;
    const std::string work = root + "/work";
    mkdir(work.c_str(), 0755);
    for (const auto& [name, bytes] : c.files) {
        write_all(work + "/" + name, bytes);
    }
    for (const auto& name : c.dirs) {
        mkdir((work + "/" + name).c_str(), 0755);
    }
    for (const auto& name : c.fifos) {
        mkfifo((work + "/" + name).c_str(), 0644);
    }
    for (const auto& [name, mode] : c.modes) {
        chmod((work + "/" + name).c_str(), mode);
    }
    int pipe_fds[2] = {-1, -1};
    if (c.sink == Sink::pipe || c.sink == Sink::slow_pipe) {
        if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
            std::perror("pipe");
            std::exit(2);
        }
        if (c.sink == Sink::pipe && c.pipe_bytes == 0) {
            close(pipe_fds[0]);
            pipe_fds[0] = -1;
        }
        // The flag belongs to the pipe, so the program's standard output inherits it.
        if (c.sink == Sink::slow_pipe &&
            fcntl(pipe_fds[1], F_SETFL, fcntl(pipe_fds[1], F_GETFL) | O_NONBLOCK) != 0) {
            std::perror("fcntl");
            std::exit(2);
        }
    }
    const std::string out_path = root + "/stdout";
    const std::string err_path = root + "/stderr";
    const std::string mark_path = root + "/allocation-failed";
    const CaseFile out_file = case_file(work, c.sink_name, c.sink == Sink::case_end);
    const CaseFile err_file = case_file(work, c.err_sink_name, c.err_sink == Sink::case_end);

    test_support::Spawn spawn;
    spawn.argv = options.wrapper;
    spawn.argv.push_back(program);
    spawn.argv.insert(spawn.argv.end(), c.args.begin(), c.args.end());
    spawn.dir = work;
    spawn.alarm_seconds = case_seconds;
    spawn.in = c.stdin_closed ? dup(STDIN_FILENO) : open("/dev/null", O_RDONLY | O_CLOEXEC);
    switch (c.sink) {
    case Sink::file:
        spawn.out = test_support::open_for_writing(out_path);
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
        spawn.out = test_support::open_for_writing(out_file.path, out_file.append);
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
        spawn.err = test_support::open_for_writing(err_path);
    } else if (c.err_sink == Sink::out) {
        spawn.err = spawn.out;
    } else if (c.err_sink == Sink::closed) {
        spawn.err = dup(STDERR_FILENO);
    } else if (c.err_sink == Sink::case_rw) {
        spawn.err = open(err_file.path.c_str(), O_RDWR | O_CLOEXEC);
    } else {
        spawn.err = test_support::open_for_writing(err_file.path, err_file.append);
    }
    if (spawn.in < 0 || spawn.out < 0 || spawn.err < 0) {
        std::perror("opening the case's streams");
        std::exit(2);
    }
    // Each of the runner's own descriptors above is closed here once the child has started.
    const int opened_in = spawn.in;
    const int opened_out = spawn.out;
    const int opened_err = spawn.err;
    if (c.stdin_closed) {
        spawn.in = test_support::closed_stream;
    }
    if (c.sink == Sink::closed) {
        spawn.out = test_support::closed_stream;
    }
    if (c.err_sink == Sink::closed) {
        spawn.err = test_support::closed_stream;
    }
    std::map<std::string, std::string> unchanged_before;
    for (const std::string& name : c.unchanged) {
        unchanged_before[name] = read_all(work + "/" + name);
    }
    const rlim_t address_space = static_cast<rlim_t>(c.address_space_mib) << 20;
    spawn.before_exec = [drop, address_space] {
        if (address_space != 0) {
            const rlimit limit{address_space, address_space};
            if (setrlimit(RLIMIT_AS, &limit) != 0) {
                return false;
            }
        }
        return !drop || drop_root();
    };
    spawn.env = c.env;
    if (fail_at > 0) {
        spawn.env.insert(spawn.env.end(), {{"LD_PRELOAD", options.fail_allocations},
                     {"TARVEK_FAIL_ALLOCATION", std::to_string(fail_at)},
                     {"TARVEK_FAIL_ALLOCATION_MARK", mark_path},
                     // The sanitizers' runtime need not come first: the shim passes every other
                     // allocation on to it.
                     {"ASAN_OPTIONS", "verify_asan_link_order=0"}});
    }
    const pid_t pid = test_support::spawn(spawn);
    // The child has its copies; the write end of a pipe must close here for the reader's end.
    close(opened_in);
    close(opened_out);
    if (opened_err != opened_out) {
        close(opened_err);
    }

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
    seen.status = test_support::wait_for(pid);
    for (const pid_t writer : writers) {
        waitpid(writer, nullptr, 0);
    }

    if (c.sink == Sink::file) {
        seen.out = read_all(out_path);
    } else if (c.sink == Sink::case_file || c.sink == Sink::case_end) {
        seen.out = added_bytes(out_file);
    }
    if (c.err_sink == Sink::file) {
        seen.err = read_all(err_path);
    } else if (c.err_sink != Sink::out) {
        seen.err = added_bytes(err_file);
    }
    for (const auto& [name, bytes] : unchanged_before) {
        if (read_all(work + "/" + name) != bytes) {
            seen.changed.push_back(name);
        }
    }
    seen.allocation_failed = std::filesystem::exists(mark_path);
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    return seen;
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
    std::streambuf* saved = std::cout.rdbuf(discard.rdbuf());
    const bool normal = as_expected(options, c, seen);
    std::cout.rdbuf(saved);
    if (normal) {
        return true;
    }
    const std::string expected_out = options.crlf ? with_crlf(c.out) : c.out;
    const bool ok = seen.status == 1 && seen.err == "Not enough memory\a\n" &&
                    expected_out.compare(0, seen.out.size(), seen.out) == 0;
    if (!ok) {
        std::cout << "  status " << seen.status << ", stderr \"" << escaped(seen.err, 0, 120)
                  << "\", stdout \"" << escaped(seen.out, 0, 120) << "\"\n";
    }
    return ok;
}

// More allocations than any run of the program makes: a shim that never reports a failure
// ends the loop well before this.
constexpr long most_allocations = 10000;

Outcome run_case(const Options& options, const std::string& program, const Case& c) {
    if (c.posix_only && options.crlf) {
        std::cout << "skip   " << c.name << ": a POSIX behaviour, not a Windows one\n";
        return Outcome::skipped;
    }
    if (c.address_space_mib != 0 && !options.address_space_limits) {
        std::cout << "skip   " << c.name << ": no address space limit in this build\n";
        return Outcome::skipped;
    }
    const bool drop = c.unprivileged && geteuid() == 0;
    if (drop && !can_run_unprivileged(program)) {
        std::cout << "skip   " << c.name << ": cannot run the program without root's rights\n";
        return Outcome::skipped;
    }
    std::ostringstream report;
    std::streambuf* saved = std::cout.rdbuf(report.rdbuf());
    bool ok = as_expected(options, c, run_once(options, program, c, drop, 0));
    if (ok && c.out_of_memory && !options.fail_allocations.empty()) {
        long n = 1;
        for (; n < most_allocations; ++n) {
            const Observed seen = run_once(options, program, c, drop, n);
            if (!seen.allocation_failed) {
                break;
            }
            if (!out_of_memory_as_expected(options, c, seen)) {
                std::cout << "  with allocation " << n << " failing\n";
                ok = false;
                break;
            }
        }
        if (ok && n == 1) {
            std::cout << "  no allocation was made to fail: is the shim preloaded?\n";
            ok = false;
        }
    }
    std::cout.rdbuf(saved);
    std::cout << (ok ? "ok     " : "FAILED ") << c.name << "\n" << report.str();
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
                     "[--no-address-space-limits] [--fail-allocations SHIM] PROGRAM CASEFILE...\n";
        return 2;
    }
    // Absolute, because each case runs in a directory of its own.
    const std::string program = std::filesystem::absolute(argv[first]).string();
    int passed = 0;
    int failed = 0;
    int skipped = 0;
    for (int i = first + 1; i < argc; ++i) {
        for (const Case& c : parse_cases(argv[i])) {
            switch (run_case(options, program, c)) {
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
    std::cout << passed << " passed, " << failed << " failed, " << skipped << " skipped\n";
    return failed == 0 && passed > 0 ? 0 : 1;
}
