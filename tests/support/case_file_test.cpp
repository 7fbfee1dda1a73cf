/*
 * Tests the case file parser on both sides: the exact message for text it refuses, and the values
 * it stores for text it takes. Input goes as a string through parse, which runs parse_cases on a
 * stream in memory; error_of wraps parse and turns a CaseFileError into its message, so a refusal
 * is checked by comparing strings. The last test goes through read_cases instead, because opening
 * the file is the step it checks. The tests share no state and can run in any order.
 */
#include "support/case_file.hpp"

#include "expected_texts.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace test_support {
namespace {

std::vector<Case> parse(const std::string& text) {
    std::istringstream in(text);
    // The name given here starts every message, so the expected errors below begin with "t.cases:"
    // and the line number.
    return parse_cases(in, "t.cases");
}

// What the parser says of the text, or "" when it takes it.
std::string error_of(const std::string& text) {
    try {
        // The cases are dropped, since only a throw matters here. An exception of another type is
        // not caught and fails the test that called.
        parse(text);
    } catch (const CaseFileError& error) {
        return error.what();
    }
    return "";
}

TEST(CaseFile, RefusesAFieldGivenTwiceAnUnknownFieldAndAMalformedEscape) {
    struct Refused {
        const char* text;
        const char* error;
    };
    const Refused cases[] = {
        // Each field once in a case.
        {"case a\nargs: x\nargs: y\n", "t.cases:3: args given twice in a case (first on line 2)"},
        {"case a\nstatus: 0\n# a comment\n\nstatus: 1\n",
         "t.cases:5: status given twice in a case (first on line 2)"},
        {"case a\nstdout: \"x\"\n  \"y\"\nstdout: \"z\"\n",
         "t.cases:4: stdout given twice in a case (first on line 2)"},
        {"case a\nsize limit: 0 bytes\n", "t.cases:2: size limit: N bytes"},
        {"case a\nstdout to: /dev/full\nstdout to: closed\n",
         "t.cases:3: stdout to given twice in a case (first on line 2)"},
        {"case a\nposix only:\nposix only:\n",
         "t.cases:3: posix only given twice in a case (first on line 2)"},
        // The fields that name something: once for each name.
        {"case a\nfile f.txt: \"1\"\nfile f.txt: \"2\"\n",
         "t.cases:3: the entry f.txt given twice in a case (first on line 2)"},
        {"case a\nfile d: \"\"\ndir d:\n",
         "t.cases:3: the entry d given twice in a case (first on line 2)"},
        {"case a\ndir p:\nfifo p:\n",
         "t.cases:3: the entry p given twice in a case (first on line 2)"},
        {"case a\nmode f: 600\nmode f: 000\n",
         "t.cases:3: mode f given twice in a case (first on line 2)"},
        {"case a\nenv X: \"1\"\nenv X: \"2\"\n",
         "t.cases:3: env X given twice in a case (first on line 2)"},
        {"case a\nunchanged: f g\nunchanged: g\n",
         "t.cases:3: unchanged g given twice in a case (first on line 2)"},
        {"case a\nunchanged: f f\n",
         "t.cases:2: unchanged f given twice in a case (first on line 2)"},
        // Unknown fields, and lines that are no field.
        {"case a\ncolour: red\n", "t.cases:2: unknown key colour"},
        {"case a\nStatus: 0\n", "t.cases:2: unknown key Status"},
        {"case a\nargs x\n", "t.cases:2: expected KEY: VALUE"},
        {"args: x\ncase a\n", "t.cases:1: field before the first case"},
        // Malformed escapes and strings, at the line where their field starts.
        {"case a\nstdout: \"\\q\"\n", "t.cases:2: unknown escape \\q"},
        {"case a\nstdout: \"a\"\n  \"\\q\"\n", "t.cases:2: unknown escape \\q"},
        {"case a\nstderr: \"\\x4\"\n", "t.cases:2: \\x needs two hex digits"},
        {"case a\nstderr: \"\\xg0\"\n", "t.cases:2: \\x needs two hex digits"},
        {"case a\nfile f: \"ab\\", "t.cases:2: escape at end of line"},
        {"case a\nargs: \"ab\n", "t.cases:2: unterminated string"},
        {"case a\nstdout: 3\"x\"\n", "t.cases:2: expected COUNT*\"text\""},
        {"case a\nstdout: @nothing\n", "t.cases:2: unknown macro @nothing"},
        // Values out of their field's form.
        {"case a\nstatus: one\n", "t.cases:2: status: N or -SIGNAL"},
        {"case a\nmode f: 9\n", "t.cases:2: mode f: OCTAL"},
        {"case a\nuser: root\n", "t.cases:2: user must be nobody"},
        {"case a\naddress space: 30\n", "t.cases:2: address space: N MiB"},
    };
    for (const Refused& c : cases) {
        // A mismatch does not stop the loop, so one run shows every failing row, each with its
        // input.
        EXPECT_EQ(error_of(c.text), c.error) << c.text;
    }
}

TEST(CaseFile, ANameGivenInOneCaseIsFreeInTheNext) {
    EXPECT_EQ(error_of("case a\nargs: x\nfile f: \"\"\ncase b\nargs: y\nfile f: \"\"\n"), "");
}

TEST(CaseFile, ReadsEveryField) {
    const std::vector<Case> cases = parse("# comment\n"
                                          "case first: all fields\n"
                                          "args: A \"b c\" 3*\"d\" 2x\n"
                                          "file f.txt: 2*\"ab\" \"\\x41\\0\\r\\n\"\n"
                                          "file g.txt: \"\"\n"
                                          "dir d:\n"
                                          "fifo p:\n"
                                          "mode f.txt: 640\n"
                                          "mode d: 0\n"
                                          "env TARVEK_THREADS: \"2\"\n"
                                          "env OTHER: \"\"\n"
                                          "unchanged: f.txt\n"
                                          "unchanged: g.txt\n"
                                          "user: nobody\n"
                                          "stdin: closed\n"
                                          "stdout to: pipe closed after 64 bytes\n"
                                          "stderr to: end of file g.txt\n"
                                          "address space: 30 MiB\n"
                                          "size limit: 452 bytes\n"
                                          "out of memory:\n"
                                          "posix only:\n"
                                          "status: -13\n"
                                          "stdout: @banner\n"
                                          "  \"\\t\\\\\\\"\\a\"\n"
                                          "stderr: @usage\n"
                                          "case second\n");
    // Stops the test on a wrong count, because the lines below index the vector unchecked.
    ASSERT_EQ(cases.size(), 2U);
    const Case& c = cases[0];
    // The name runs to the end of the line, its own colon included.
    EXPECT_EQ(c.name, "first: all fields");
    EXPECT_EQ(c.line, 2);
    // 3*"d" repeats the quoted text into one argument, ddd; 2x has no star or quotes and stays as
    // written.
    EXPECT_EQ(c.args, (std::vector<std::string>{"A", "b c", "ddd", "2x"}));
    ASSERT_EQ(c.files.size(), 2U);
    EXPECT_EQ(c.files[0].first, "f.txt");
    // The pieces of a file's value are joined: abab, then A, zero, CR and LF make 8 bytes. Without
    // the explicit length the expected string would end at the zero byte, after 5.
    EXPECT_EQ(c.files[0].second, std::string("ababA\0\r\n", 8));
    EXPECT_EQ(c.files[1].first, "g.txt");
    EXPECT_EQ(c.dirs, std::vector<std::string>{"d"});
    EXPECT_EQ(c.fifos, std::vector<std::string>{"p"});
    ASSERT_EQ(c.modes.size(), 2U);
    // The digits are read as octal: 640 is 0640, or 416 in decimal.
    EXPECT_EQ(c.modes[0].second, 0640U);
    EXPECT_EQ(c.modes[1].first, "d");
    ASSERT_EQ(c.env.size(), 2U);
    EXPECT_EQ(c.env[0].second, "2");
    // Fields that name something may be repeated with other names, and add up in file order.
    EXPECT_EQ(c.unchanged, (std::vector<std::string>{"f.txt", "g.txt"}));
    EXPECT_TRUE(c.unprivileged);
    EXPECT_TRUE(c.stdin_closed);
    EXPECT_EQ(c.sink, Sink::pipe);
    EXPECT_EQ(c.pipe_bytes, 64U);
    EXPECT_EQ(c.err_sink, Sink::case_end);
    EXPECT_EQ(c.err_sink_name, "g.txt");
    EXPECT_EQ(c.address_space_mib, 30U);
    EXPECT_EQ(c.file_size_bytes, 452U);
    EXPECT_TRUE(c.out_of_memory);
    EXPECT_TRUE(c.posix_only);
    EXPECT_EQ(c.status, -13);
    // The continuation line is appended to the macro's text with nothing between them: a tab, a
    // backslash, a quote and a bell.
    EXPECT_EQ(c.out, expected::banner + "\t\\\"\a");
    EXPECT_EQ(c.err, expected::usage);
    // A case takes nothing from the one before it.
    EXPECT_EQ(cases[1].line, 26);
    EXPECT_TRUE(cases[1].files.empty());
    // The first case set a pipe, so this shows the sink is back at its default.
    EXPECT_EQ(cases[1].sink, Sink::file);
}

TEST(CaseFile, AFileThatCannotBeOpenedIsAnErrorOfLineZero) {
    try {
        read_cases("/nonexistent/t.cases");
        // Reached only if nothing was thrown; FAIL records the failure and returns from the test.
        FAIL() << "read a file that does not exist";
    } catch (const CaseFileError& error) {
        EXPECT_STREQ(error.what(), "/nonexistent/t.cases:0: cannot open case file");
    }
}

} // namespace
} // namespace test_support
