/*
 * Turns the text of a case file into Case records, stopping with a CaseFileError at the first
 * thing it can't accept. read_cases opens the file and parse_cases drives the work: logical_lines
 * joins continuations, then a case line starts a new record and other lines go to parse_field,
 * which fills the latest one. The small parsers under it share one convention: they take the text
 * and a position by reference, and leave the position just past what they consumed. A Place
 * travels with them so that an error can name its line, and a Given remembers what the current
 * case has already set.
 */
#include "support/case_file.hpp"

#include "expected_texts.hpp"

#include <cctype>
#include <fstream>
#include <map>

namespace test_support {
namespace {

// Where the parser is: the file's name and the logical line, for the errors.
struct Place {
    // A reference, so a Place must not outlive the string it was made from; parse_cases makes one
    // for each line from its own parameter.
    const std::string& file;
    int line;

    // Throws and does not return, so code after a failed check may rely on what was checked:
    // parse_stdout_sink converts words[3] with no second test.
    [[noreturn]] void error(const std::string& what) const {
        throw CaseFileError(file, line, what);
    }
};

// The keys keep their @ because parse_value looks a macro up with it. The table is built at the
// first call and kept for later ones.
const std::map<std::string, std::string>& macros() {
    static const std::map<std::string, std::string> table = {
        {"@banner", expected::banner},
        {"@header", expected::header},
        {"@usage", expected::usage},
    };
    return table;
}

// The value 0 to 15, or -1 for a character that is no hex digit; parse_quoted uses the same -1 for
// a digit cut off by the end of the text.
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

// False for empty text. The default of nine digits keeps a later std::stol or std::stoul in range:
// 999999999 still fits in 32 bits.
bool all_digits(const std::string& text, std::size_t most = 9) {
    return !text.empty() && text.size() <= most &&
           text.find_first_not_of("0123456789") == std::string::npos;
}

// Parses one "quoted" string starting at text[pos] == '"'; returns its bytes.
std::string parse_quoted(const std::string& text, std::size_t& pos, const Place& at) {
    std::string out;
    ++pos;
    while (pos < text.size() && text[pos] != '"') {
        char c = text[pos++];
        if (c != '\\') {
            out += c;
            continue;
        }
        // The backslash was the last character, so there is nothing left to read as the escape.
        if (pos >= text.size()) {
            at.error("escape at end of line");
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
        // Takes one digit only: \012 gives a zero byte followed by the characters 1 and 2, not an
        // octal escape.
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
            // Both positions are checked against the end before they are read. Exactly two digits
            // are used: \xf8 gives 15 * 16 + 8 = 248, and \x414 gives the byte 0x41 and then the
            // character 4.
            const int hi = pos < text.size() ? hex_digit(text[pos]) : -1;
            const int lo = pos + 1 < text.size() ? hex_digit(text[pos + 1]) : -1;
            if (hi < 0 || lo < 0) {
                at.error("\\x needs two hex digits");
            }
            out += static_cast<char>(hi * 16 + lo);
            pos += 2;
            break;
        }
        default:
            at.error(std::string("unknown escape \\") + c);
        }
    }
    // The loop also stops at the end of the text, so only this test tells a closing quote from a
    // missing one.
    if (pos >= text.size()) {
        at.error("unterminated string");
    }
    ++pos;
    return out;
}

// Whether text[pos] starts COUNT*"text".
bool starts_repeat(const std::string& text, std::size_t pos) {
    std::size_t end = pos;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) {
        ++end;
    }
    // all_digits refuses an empty count, as in *"a", and one of more than nine digits, so
    // parse_repeat can convert the count without a check of its own.
    return end + 1 < text.size() && text[end] == '*' && text[end + 1] == '"' &&
           all_digits(text.substr(pos, end - pos));
}

// Parses COUNT*"text" starting at text[pos]; returns the text COUNT times.
std::string parse_repeat(const std::string& text, std::size_t& pos, const Place& at) {
    // Call only where starts_repeat is true: then the star exists and the quote follows it. For
    // 3*"ab" the count is 3, pos moves to the quote and the result is ababab. A count of 0 gives
    // empty text but still consumes the string.
    const std::size_t star = text.find('*', pos);
    const long count = std::stol(text.substr(pos, star - pos));
    pos = star + 1;
    const std::string piece = parse_quoted(text, pos, at);
    std::string out;
    for (long i = 0; i < count; ++i) {
        out += piece;
    }
    return out;
}

// Joins the pieces with nothing between them, dropping the blanks outside quotes: "a" 2*"b" gives
// abb. A value with no pieces is the empty string.
std::string parse_value(const std::string& text, const Place& at) {
    std::string out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char c = text[pos];
        if (c == ' ' || c == '\t') {
            ++pos;
        } else if (c == '"') {
            out += parse_quoted(text, pos, at);
        } else if (c == '@') {
            std::size_t end = pos + 1;
            // Only letters belong to the name, so a macro may be followed directly by a quote or a
            // digit.
            while (end < text.size() && std::isalpha(static_cast<unsigned char>(text[end]))) {
                ++end;
            }
            const auto it = macros().find(text.substr(pos, end - pos));
            if (it == macros().end()) {
                at.error("unknown macro " + text.substr(pos, end - pos));
            }
            out += it->second;
            pos = end;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            if (!starts_repeat(text, pos)) {
                at.error("expected COUNT*\"text\"");
            }
            out += parse_repeat(text, pos, at);
        } else {
            at.error(std::string("unexpected character '") + c + "'");
        }
    }
    return out;
}

// Unlike parse_value, keeps each piece as a word of its own and has no macros: a word starting
// with @ stays as written. A pair of empty quotes gives an empty word.
std::vector<std::string> parse_args(const std::string& text, const Place& at) {
    std::vector<std::string> args;
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (text[pos] == ' ' || text[pos] == '\t') {
            ++pos;
        } else if (text[pos] == '"') {
            args.push_back(parse_quoted(text, pos, at));
        } else if (starts_repeat(text, pos)) {
            // Tested before the plain word, since both may start with a digit: 2*"x" is a repeat,
            // while 302513N falls through and is kept as it stands.
            args.push_back(parse_repeat(text, pos, at));
        } else {
            const std::size_t end = text.find_first_of(" \t", pos);
            // When no blank follows, npos as the length takes the rest of the text.
            args.push_back(text.substr(pos, end == std::string::npos ? end : end - pos));
            pos = end == std::string::npos ? text.size() : end;
        }
    }
    return args;
}

// "file NAME", "end of file NAME" or "read-write file NAME": a file of the case; "closed";
// false for any other words.
bool parse_file_of_case(const std::vector<std::string>& words, Sink& sink, std::string& name) {
    // On false, sink and name are left untouched, so a caller can go on to try its other forms.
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

void parse_stdout_sink(Case& c, const std::string& value, const Place& at) {
    const std::vector<std::string> words = parse_args(value, at);
    if (words == std::vector<std::string>{"/dev/full"}) {
        c.sink = Sink::full;
        return;
    }
    if (parse_file_of_case(words, c.sink, c.sink_name)) {
        return;
    }
    if (words == std::vector<std::string>{"non-blocking", "pipe"}) {
        c.sink = Sink::slow_pipe;
        return;
    }
    // The count of words is tested first; the short-circuit keeps the indexes below it in range.
    if (words.size() != 5 || words[0] != "pipe" || words[1] != "closed" || words[2] != "after" ||
        words[4] != "bytes" || !all_digits(words[3])) {
        at.error("stdout to: /dev/full, pipe closed after N bytes, non-blocking pipe, closed, "
                 "file NAME, end of file NAME or read-write file NAME");
    }
    c.sink = Sink::pipe;
    c.pipe_bytes = std::stoul(words[3]);
}

void parse_stderr_sink(Case& c, const std::string& value, const Place& at) {
    const std::vector<std::string> words = parse_args(value, at);
    if (words == std::vector<std::string>{"stdout"}) {
        c.err_sink = Sink::out;
    } else if (!parse_file_of_case(words, c.err_sink, c.err_sink_name)) {
        at.error("stderr to: stdout, closed, file NAME, end of file NAME or read-write file NAME");
    }
}

// The lines of the text, each continuation joined to the line it continues, with the number of
// the line where each starts.
std::vector<std::pair<int, std::string>> logical_lines(std::istream& in) {
    std::vector<std::pair<int, std::string>> lines;
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        // Skipped lines still count in number, and they don't end a field: a continuation after a
        // comment joins the field before it.
        if (raw.empty() || raw[0] == '#') {
            continue;
        }
        // A first line that starts with a blank has nothing to continue and becomes a line of its
        // own.
        if ((raw[0] == ' ' || raw[0] == '\t') && !lines.empty()) {
            // The leading blank is kept and separates the joined words. The stored number stays
            // that of the first line, so errors in a continuation name the line where the field
            // starts.
            lines.back().second += raw;
        } else {
            lines.emplace_back(number, raw);
        }
    }
    return lines;
}

// The fields of one case given so far, each under what it sets, with the line that gave it.
class Given {
  public:
    // Notes that the field on this line sets what; an error if an earlier line set it.
    void note(const std::string& what, const Place& at) {
        // emplace leaves an existing entry alone, so on a repeat it->second is still the earlier
        // line.
        const auto [it, first] = given_.emplace(what, at.line);
        if (!first) {
            at.error(what + " given twice in a case (first on line " + std::to_string(it->second) +
                     ")");
        }
    }

  private:
    std::map<std::string, int> given_;
};

// Applies one field to the case it belongs to.
void parse_field(Case& c, Given& given, const std::string& key, const std::string& value,
                 const Place& at) {
    // A file, a directory and a FIFO are entries of one working directory.
    const auto entry = [&](std::size_t prefix) {
        // The three kinds share one key in given, so "file a" followed by "dir a" is refused.
        const std::string name = key.substr(prefix);
        given.note("the entry " + name, at);
        return name;
    };
    if (key.rfind("file ", 0) == 0) {
        const std::string name = entry(5);
        c.files.emplace_back(name, parse_value(value, at));
        return;
    }
    if (key.rfind("dir ", 0) == 0) {
        c.dirs.push_back(entry(4));
        return;
    }
    if (key.rfind("fifo ", 0) == 0) {
        c.fifos.push_back(entry(5));
        return;
    }
    if (key.rfind("mode ", 0) == 0) {
        // Noted under the whole key, "mode a", which doesn't clash with "the entry a" that created
        // the file.
        given.note(key, at);
        const std::vector<std::string> words = parse_args(value, at);
        if (words.size() != 1 || words[0].size() > 4 ||
            words[0].find_first_not_of("01234567") != std::string::npos) {
            at.error(key + ": OCTAL");
        }
        // Read in base 8: 0644 becomes 6 * 64 + 4 * 8 + 4 = 420.
        c.modes.emplace_back(key.substr(5), static_cast<mode_t>(std::stoul(words[0], nullptr, 8)));
        return;
    }
    if (key.rfind("env ", 0) == 0) {
        given.note(key, at);
        c.env.emplace_back(key.substr(4), parse_value(value, at));
        return;
    }
    if (key == "unchanged") {
        // Each name is noted, not the key, which is what lets the field appear on several lines.
        for (const std::string& name : parse_args(value, at)) {
            given.note("unchanged " + name, at);
            c.unchanged.push_back(name);
        }
        return;
    }
    // From here the key stands for one setting, so the key itself is what may not repeat.
    given.note(key, at);
    if (key == "args") {
        c.args = parse_args(value, at);
    } else if (key == "user") {
        if (parse_args(value, at) != std::vector<std::string>{"nobody"}) {
            at.error("user must be nobody");
        }
        c.unprivileged = true;
    } else if (key == "posix only") {
        c.posix_only = true;
    } else if (key == "stdout to") {
        parse_stdout_sink(c, value, at);
    } else if (key == "stderr to") {
        parse_stderr_sink(c, value, at);
    } else if (key == "stdin") {
        if (parse_args(value, at) != std::vector<std::string>{"closed"}) {
            at.error("stdin: closed");
        }
        c.stdin_closed = true;
    } else if (key == "address space") {
        const std::vector<std::string> words = parse_args(value, at);
        if (words.size() != 2 || words[1] != "MiB" || !all_digits(words[0])) {
            at.error("address space: N MiB");
        }
        c.address_space_mib = std::stoul(words[0]);
    } else if (key == "size limit") {
        const std::vector<std::string> words = parse_args(value, at);
        if (words.size() != 2 || words[1] != "bytes" || !all_digits(words[0]) || words[0] == "0") {
            at.error("size limit: N bytes");
        }
        c.file_size_bytes = std::stoul(words[0]);
    } else if (key == "out of memory") {
        c.out_of_memory = true;
    } else if (key == "status") {
        const std::vector<std::string> words = parse_args(value, at);
        // The sign is taken off only for the check; std::stoi below reads the whole word, so -13
        // is stored as -13. A wrong number of words gives empty digits, which all_digits refuses.
        const std::string digits = words.size() == 1 && !words[0].empty() && words[0][0] == '-'
                                       ? words[0].substr(1)
                                       : (words.size() == 1 ? words[0] : "");
        if (!all_digits(digits, 3)) {
            at.error("status: N or -SIGNAL");
        }
        c.status = std::stoi(words[0]);
    } else if (key == "stdout") {
        c.out = parse_value(value, at);
    } else if (key == "stderr") {
        c.err = parse_value(value, at);
    } else {
        at.error("unknown key " + key);
    }
}

} // namespace

std::vector<Case> parse_cases(std::istream& in, const std::string& file) {
    std::vector<Case> cases;
    Given given;
    for (const auto& [line, text] : logical_lines(in)) {
        const Place at{file, line};
        // Tested before the search for a colon, because a case line may hold one: the name is
        // everything after "case ", colon included.
        if (text.rfind("case ", 0) == 0) {
            Case c;
            c.name = text.substr(5);
            c.line = line;
            cases.push_back(c);
            // Forgets the fields of the previous case, so that the new one may set them again.
            given = Given();
            continue;
        }
        // The first colon ends the key, so a value may contain colons but a name in a key can't.
        // The value keeps its leading blank, which parse_args and parse_value skip.
        const std::size_t colon = text.find(':');
        if (colon == std::string::npos) {
            at.error("expected KEY: VALUE");
        }
        if (cases.empty()) {
            at.error("field before the first case");
        }
        parse_field(cases.back(), given, text.substr(0, colon), text.substr(colon + 1), at);
    }
    return cases;
}

// Binary mode hands the bytes to the parser without translating line ends.
std::vector<Case> read_cases(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw CaseFileError(path, 0, "cannot open case file");
    }
    return parse_cases(in, path);
}

} // namespace test_support
