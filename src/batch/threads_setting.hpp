// How many threads a file is evaluated on, and whether a thread of its own writes the results.
#pragma once

#include "input/text_file.hpp"

#include <cstddef>

namespace tarvek {

// TARVEK_THREADS as a number of threads: a positive decimal number, digits alone (one larger
// than most_chunks_in_flight stands for that), or 0 for anything else, nullptr included.
std::size_t threads_setting(const char* text);

// Whether one thread's results to a regular file are written by a thread of their own; test
// builds turn it off, to compare that with the one-thread loop.
extern bool writer_beside_one_thread;

// The worker threads for a file of size bytes (-1: input that may wait for a writer), beside
// the main thread, which writes what they evaluate; 0 for the one-thread loop. The loop takes
// input that may wait, small files and every file where standard output shows each line as it
// comes (a terminal or a Windows console). Otherwise the workers are setting when it is not 0,
// else cpus, never more than the file has chunks, nor more than can be in flight at once; and
// where that is one, the loop takes the file but where standard output is a regular file: the
// copy of each result into the system's cache takes about as long as computing it, and the
// main thread then makes it while the one worker computes on.
unsigned threads_for(long long size, bool stdout_shows_lines, bool stdout_is_file,
                     std::size_t setting, unsigned cpus);

// threads_for the file, this process's standard output, TARVEK_THREADS and the CPUs this
// process may run on; 0 always in the reference build, which has one thread only
// (parallel_file_none.cpp).
unsigned batch_threads(const TextFile& file);

} // namespace tarvek
