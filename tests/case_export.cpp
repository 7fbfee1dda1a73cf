// Writes the end-to-end cases that a run in memory can set up, those that need nothing but
// arguments and files, as JSON, one case a line, for the web build's tests (web/test), which
// give them to tarvek.run:
//
//   {"name": TEXT, "args": [BASE64...], "files": [[NAME, BASE64]...], "status": N,
//    "stdout": BASE64, "stderr": BASE64, "joined": true|false}
//
// Bytes are base64: arguments, file names and contents need not be UTF-8. "joined" marks a case
// that runs with both streams in one file (2>&1): its stdout holds the messages too.
//
//   case_export CASEFILE...
#include "support/case_file.hpp"

#include <cstdio>
#include <exception>
#include <string>

namespace {

using test_support::Case;
using test_support::Sink;

std::string base64(const std::string& bytes) {
    static constexpr char digits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const unsigned word = static_cast<unsigned char>(bytes[i]) << 16 |
                              static_cast<unsigned char>(bytes[i + 1]) << 8 |
                              static_cast<unsigned char>(bytes[i + 2]);
        for (int shift = 18; shift >= 0; shift -= 6) {
            text += digits[word >> shift & 63];
        }
    }
    if (i < bytes.size()) {
        const bool two = i + 2 == bytes.size();
        const unsigned word = static_cast<unsigned char>(bytes[i]) << 16 |
                              (two ? static_cast<unsigned char>(bytes[i + 1]) << 8 : 0);
        text += digits[word >> 18 & 63];
        text += digits[word >> 12 & 63];
        text += two ? digits[word >> 6 & 63] : '=';
        text += '=';
    }
    return '"' + text + '"';
}

// A JSON string of printable ASCII text (a case's name).
std::string json_text(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += (c >= ' ' && c <= '~') ? c : '?';
    }
    return out + '"';
}

// Whether the case needs only its arguments and files: no streams of its own, no directories,
// FIFOs, permissions, users, environment or limits.
bool runs_in_memory(const Case& c) {
    return c.sink == Sink::file && (c.err_sink == Sink::file || c.err_sink == Sink::out) &&
           !c.stdin_closed && c.dirs.empty() && c.fifos.empty() && c.modes.empty() &&
           c.env.empty() && !c.unprivileged && c.address_space_mib == 0;
}

} // namespace

int main(int argc, char** argv) {
    try {
        for (int i = 1; i < argc; ++i) {
            for (const Case& c : test_support::read_cases(argv[i])) {
                if (!runs_in_memory(c)) {
                    continue;
                }
                std::string line = "{\"name\": " + json_text(c.name) + ", \"args\": [";
                for (std::size_t a = 0; a < c.args.size(); ++a) {
                    line += (a == 0 ? "" : ", ") + base64(c.args[a]);
                }
                line += "], \"files\": [";
                for (std::size_t f = 0; f < c.files.size(); ++f) {
                    line += (f == 0 ? "[" : ", [") + base64(c.files[f].first) + ", " +
                            base64(c.files[f].second) + "]";
                }
                line += "], \"status\": " + std::to_string(c.status) +
                        ", \"stdout\": " + base64(c.out) + ", \"stderr\": " + base64(c.err) +
                        ", \"joined\": " + (c.err_sink == Sink::out ? "true" : "false") + "}\n";
                std::fputs(line.c_str(), stdout);
            }
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 2;
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
