// How many threads a file is evaluated on.
#pragma once

#include "input/text_file.hpp"

#include <cstddef>

namespace tarvek {

// TARVEK_THREADS as a number of threads: a positive decimal number, digits alone (one larger
// than most_chunks_in_flight stands for that), or 0 for anything else, nullptr included.
std::size_t threads_setting(const char* text);

// The threads for a file of size bytes (-1: input that may wait for a writer): 1 for input
// that may wait, for small files and where standard output shows each line as it comes (a
// terminal or a Windows console); otherwise setting when it is not 0, else cpus; never more
// than the file has chunks, nor more than can be in flight at once.
unsigned threads_for(long long size, bool stdout_shows_lines, std::size_t setting, unsigned cpus);

// threads_for the file, this process's standard output, TARVEK_THREADS and the CPUs this
// process may run on; 1 always in the reference build, which has one thread only
// (parallel_file_none.cpp).
unsigned batch_threads(const TextFile& file);

} // namespace tarvek
