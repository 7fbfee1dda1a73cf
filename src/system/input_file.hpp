// The input file at the level of the operating system: opening, one read at a time, closing,
// and what kind of file it is.
#pragma once

#include <cstddef>
#include <cstdio>

namespace tarvek {

// An input file open for reading, or -1.
using InputHandle = int;

// Opens name for reading, in binary: the text-mode translation is the reader's own.
InputHandle open_input(const char* name);

// One read, as read(2) makes it: returns the bytes that are there, up to size, waiting only
// while there are none; 0 at end of file and -1 on a read error.
long read_input(InputHandle input, unsigned char* buffer, std::size_t size);

// One read at offset, leaving the file position alone, as pread(2) makes it: for a regular
// file, from any thread at once. Returns the bytes read, up to size; 0 at end of file and -1 on
// a read error.
long read_input_at(InputHandle input, unsigned char* buffer, std::size_t size, long long offset);

// A stdio stream over the input, for the reader that takes a byte at a time; nullptr when
// none can be had. Closing the stream closes the input.
std::FILE* input_stream(InputHandle input);

// Closes the input; false when closing failed.
bool close_input(InputHandle input);

// Whether a read may wait for a writer: a pipe, FIFO, socket, terminal or other device, not a
// regular file.
bool input_may_wait(InputHandle input);

// The size in bytes of a regular file; -1 for anything else.
long long input_size(InputHandle input);

// Which of the standard streams write to the regular file input is, with data after its read
// position: reading it would read the program's own output.
constexpr unsigned input_is_stdout = 1;
constexpr unsigned input_is_stderr = 2;
unsigned input_is_output(InputHandle input);

} // namespace tarvek
