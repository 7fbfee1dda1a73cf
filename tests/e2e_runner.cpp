// Runs the built program on the cases of one case file and compares its exact standard output,
// standard error and exit status with the expected bytes.
//
// A case file is a list of cases; a line starting with '#' is a comment:
//
//   case NAME: what the case shows, or which fault it guards against
//   args: WORD...           program arguments; a word may be a "quoted" string
//   file NAME: VALUE        a file created in the case's working directory
//   dir NAME:               a directory created there
//   status: N
//   stdout: VALUE
//   stderr: VALUE
//
// A VALUE is a sequence of "quoted strings" with C escapes (\n \r \t \a \\ \" \xHH), each
// optionally preceded by COUNT* to repeat it, and the macros @banner, @header and @usage.
// A line that starts with blanks continues the field above it.
//
//   e2e_runner [--wrapper "COMMAND WORDS"] [--crlf] PROGRAM CASEFILE...
//
// --wrapper runs the program through a command, such as an emulator, split at blanks; --crlf
// expects every newline of standard output and standard error as a carriage return and a line
// feed, as the text streams of Windows write it.
#include "expected_texts.hpp"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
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

struct Case {
    std::string name;
    int line = 0;
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> dirs;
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
        } else if (key.rfind("dir ", 0) == 0) {
            c.dirs.push_back(key.substr(4));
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

bool run_case(const Options& options, const std::string& program, const Case& c) {
    char dir_template[] = "/tmp/tarvek-e2e-XXXXXX";
    const char* dir = mkdtemp(dir_template);
    if (dir == nullptr) {
        std::perror("mkdtemp");
        return false;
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
    const std::string out_path = root + "/stdout";
    const std::string err_path = root + "/stderr";

    // Flush first, or the child's freopen writes our pending output a second time.
    std::cout.flush();
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(work.c_str()) != 0) {
            _exit(126);
        }
        std::freopen("/dev/null", "r", stdin);
        std::freopen(out_path.c_str(), "w", stdout);
        std::freopen(err_path.c_str(), "w", stderr);
        std::vector<char*> argv;
        for (const auto& word : options.wrapper) {
            argv.push_back(const_cast<char*>(word.c_str()));
        }
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const auto& arg : c.args) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int wait_status = 0;
    waitpid(pid, &wait_status, 0);
    const int status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -WTERMSIG(wait_status);

    const std::string out = read_all(out_path);
    const std::string err = read_all(err_path);
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);

    std::ostringstream report;
    std::streambuf* saved = std::cout.rdbuf(report.rdbuf());
    bool ok = same("stdout", options.crlf ? with_crlf(c.out) : c.out, out);
    ok = same("stderr", options.crlf ? with_crlf(c.err) : c.err, err) && ok;
    if (status != c.status) {
        std::cout << "  status: expected " << c.status << ", got " << status << "\n";
        ok = false;
    }
    std::cout.rdbuf(saved);
    std::cout << (ok ? "ok     " : "FAILED ") << c.name << "\n" << report.str();
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    int first = 1;
    for (; first < argc; ++first) {
        const std::string arg = argv[first];
        if (arg == "--wrapper" && first + 1 < argc) {
            options.wrapper = split_words(argv[++first]);
        } else if (arg == "--crlf") {
            options.crlf = true;
        } else {
            break;
        }
    }
    if (argc - first < 2) {
        std::cerr
            << "usage: e2e_runner [--wrapper \"COMMAND WORDS\"] [--crlf] PROGRAM CASEFILE...\n";
        return 2;
    }
    // Absolute, because each case runs in a directory of its own.
    const std::string program = std::filesystem::absolute(argv[first]).string();
    int passed = 0;
    int failed = 0;
    for (int i = first + 1; i < argc; ++i) {
        for (const Case& c : parse_cases(argv[i])) {
            if (run_case(options, program, c)) {
                ++passed;
            } else {
                ++failed;
            }
        }
    }
    std::cout << passed << " passed, " << failed << " failed\n";
    return failed == 0 && passed > 0 ? 0 : 1;
}
