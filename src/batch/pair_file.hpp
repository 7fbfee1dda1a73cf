// Batch file mode: every pair of a text file under one header box.
#pragma once

#include <cstddef>

namespace tarvek {

// Evaluates every line of the file file_name, reading through buffer, of buffer_size bytes and
// at least scan_buffer_bytes, all of them defined (the scan of a line reads that many whatever
// its length); echo 1 copies comment and blank lines to standard output. A file that cannot be
// opened, read or closed ends the process with status 1; a bad line sets error_flag and the run
// goes on.
void run_pair_file(const char* file_name, char* buffer, std::size_t buffer_size, int echo);

class TextFile;

// The same from the header on, for file, already open and allowed: the tests hand it a
// scripted source.
void run_open_pair_file(TextFile& file, const char* file_name, char* buffer,
                        std::size_t buffer_size, int echo);

} // namespace tarvek
