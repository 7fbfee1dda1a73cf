// The case files of the end-to-end runner (tests/cases/*.cases): what a case sets up, runs and
// expects, and the parser that reads them.
//
// A case file is a list of cases; a line starting with '#' is a comment:
//
//   case NAME: what the case shows, or which fault it guards against
//   args: WORD...           program arguments; a word may be a "quoted" string, or
//                           COUNT*"text", the text COUNT times
//   file NAME: VALUE        a file created in the case's working directory
//   dir NAME:               a directory created there
//   fifo NAME:              a FIFO created there; a writer opens it and closes it at once
//   mode NAME: OCTAL        the permissions of a file created above
//   env NAME: VALUE         an environment variable set for the program
//   user: nobody            run without root's rights: as root, under uid and gid 65534 (the
//                           case is skipped, and says so, when that is impossible)
//   stdin: closed           the program starts with standard input closed
//   stdout to: WHERE        /dev/full, or "pipe closed after N bytes": the reader takes N bytes
//                           (compared with stdout) and closes the pipe; N = 0 closes it first;
//                           "non-blocking pipe", read late; "closed"; or "file NAME" (emptied
//                           first, as > does), "end of file NAME" (appended to, as >> does) or
//                           "read-write file NAME" (as 1<> opens it), a file of the case:
//                           stdout is compared with the bytes the run added to it
//   stderr to: WHERE        "closed", a file of the case as for stdout, or "stdout": the same
//                           file as stdout, as 2>&1 makes it (stderr is then empty)
//   unchanged: NAME...      files of the case that must keep their bytes
//   address space: N MiB    a limit on the program's virtual memory
//   size limit: N bytes     a limit on the size of the files the program writes (ulimit -f)
//   out of memory:          with --fail-allocations, also run the case once for each
//                           allocation the program makes, with that one failing: each run gives
//                           the expected result, or "Not enough memory\a\n" on stderr, status
//                           1 and a beginning of the expected stdout
//   posix only:             skipped with --crlf: SIGPIPE, file permissions for another
//                           user and a command line of more than 32,767 characters are not
//                           Windows behaviours
//   status: N               the exit status, or -SIGNAL when a signal ended the program
//   stdout: VALUE
//   stderr: VALUE
//
// A VALUE is a sequence of "quoted strings" with C escapes (\n \r \t \a \0 \\ \" \xHH), each
// optionally preceded by COUNT* to repeat it, and the macros @banner, @header and @usage.
// A line that starts with blanks continues the field above it.
//
// A field is given once in a case: a second one would silently replace the first. The fields
// that name something (file, dir, fifo, mode, env) are given once for each name, and a file,
// directory or FIFO once for each name among the three; unchanged: may be given on several
// lines, each name once.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <istream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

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
    std::size_t file_size_bytes = 0;    // a limit on the size of the files it writes, unless 0
    std::vector<std::pair<std::string, std::string>> env; // set for the program
    bool out_of_memory = false;
    int status = 0;
    std::string out;
    std::string err;
};

// A case file the parser refuses; what() is "FILE:LINE: WHAT".
class CaseFileError : public std::runtime_error {
  public:
    CaseFileError(const std::string& file, int line, const std::string& what)
        : std::runtime_error(file + ":" + std::to_string(line) + ": " + what) {}
};

// The cases of the text in, which came from file (the name the errors give).
std::vector<Case> parse_cases(std::istream& in, const std::string& file);

// The cases of the file at path; a file that cannot be opened is an error of its line 0.
std::vector<Case> read_cases(const std::string& path);

} // namespace test_support
