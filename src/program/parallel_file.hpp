// The batch mode on several threads, for large regular files: the file is read in chunks that
// start where a piece of a line starts, worker threads evaluate the chunks into memory, and
// the main thread hands their output to the console in input order, through the same road
// and the same failure checks as the one-thread loop, so both write the same bytes.
#pragma once

#include "input/text_file.hpp"

#include <cstddef>

namespace tarvek {

// The threads to evaluate file on: 1 for input that may wait for a writer, for a terminal on
// standard output and for small files (and always in the reference build, which has one thread
// only: parallel_file_none.cpp); otherwise TARVEK_THREADS when
// it is a positive decimal number, else the CPUs this process may run on; never more than
// the file has chunks, nor more than can be in flight at once.
unsigned batch_threads(const TextFile& file);

// Chunks read, being evaluated or waiting to be written: enough to keep every worker busy
// while the oldest is written, and few enough to keep memory small (about 1 MiB each). There
// are never more workers than chunks to work on.
constexpr std::size_t most_chunks_in_flight = 32;

// TARVEK_THREADS as a number of threads: a positive decimal number, digits alone (one larger
// than most_chunks_in_flight stands for that), or 0 for anything else, nullptr included.
std::size_t threads_setting(const char* text);

enum class ThreadsStatus {
    finished,   // the whole file was evaluated and written
    read_error, // everything before a read error was written; the error is the caller's to report
    not_started // no thread or no memory for one: the one-thread loop takes the file as it is
};

// Evaluates the rest of file on threads workers (the header is already written). A failed
// write ends the program as the one-thread loop ends it.
ThreadsStatus run_pair_file_threads(TextFile& file, int echo, unsigned threads);

// The translated bytes of one chunk, the smallest file worth more than one thread, and how
// many bytes of output a chunk holds for each byte of its text. Test builds set smaller
// values to put chunk boundaries, and chunks that a worker leaves unfinished, everywhere.
extern std::size_t chunk_bytes;
extern long long smallest_threaded_file_bytes;
extern std::size_t chunk_output_factor;

} // namespace tarvek
