// What every mode shares: the exit status so far, the line buffer, and the single way out of
// the process.
#pragma once

namespace tarvek {

// 1 once any recoverable error was reported; becomes the exit status.
extern unsigned char error_flag;

// The line buffer (line_buffer_bytes) taken at start; the file mode reads lines into it.
extern char* line_buffer;

// Flushes standard output and ends the process with status, or with status 1 and a message
// when standard output could not be written.
[[noreturn]] void end_program(int status);

// Writes "Not enough memory" and ends the process with status 1: the answer to every failed
// allocation.
[[noreturn]] void out_of_memory();

} // namespace tarvek
