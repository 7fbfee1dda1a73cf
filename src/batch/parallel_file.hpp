// The batch mode on several threads, for large regular files: the file is read in chunks that
// start where a piece of a line starts, worker threads evaluate the chunks into memory, and
// the main thread hands their output to the console in input order, through the same road
// and the same failure checks as the one-thread loop, so both write the same bytes.
#pragma once

#include "input/text_file.hpp"

namespace tarvek {

enum class ThreadsStatus {
    finished,   // the whole file was evaluated and written
    read_error, // everything before a read error was written; the error is the caller's to report
    not_started // no thread or no memory for one: the one-thread loop takes the file as it is
};

// Evaluates the rest of file on workers threads (the header is already written), at least
// one. A failed write ends the program as the one-thread loop ends it.
ThreadsStatus run_pair_file_threads(TextFile& file, int echo, unsigned workers);

} // namespace tarvek
