// The batch mode on several threads, for large regular files: the file is read in chunks that
// end at line starts, the chunks are evaluated by worker threads, and their output is written
// in input order, byte for byte what the one-thread loop writes.
#pragma once

#include "driver/text_file.hpp"

#include <cstddef>

namespace tarvek {

// The threads to evaluate file on: 1 for input that may wait for a writer, for a terminal on
// standard output, for small files and in the reference build; otherwise TARVEK_THREADS when
// it is set to a number, else the CPUs this process may run on.
unsigned batch_threads(const TextFile& file);

enum class ThreadsStatus {
    finished,   // the whole file was evaluated and written
    read_error, // everything before a read error was written; the error is the caller's to report
    not_started // no thread could be started: the one-thread loop takes the file as it is
};

// Evaluates the rest of file on threads workers (the header is already written).
ThreadsStatus run_pair_file_threads(TextFile& file, int echo, unsigned threads);

// The translated bytes of one chunk, and the smallest file worth more than one thread. Test
// builds set smaller values to put chunk boundaries everywhere.
extern std::size_t chunk_bytes;
extern long long smallest_threaded_file_bytes;

} // namespace tarvek
