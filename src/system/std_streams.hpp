// The three standard streams at the level of the operating system: what each one is, and
// writing to one.
#pragma once

#include <cstddef>

namespace tarvek {

constexpr int stdout_stream = 1;
constexpr int stderr_stream = 2;

// Gives every standard stream the caller left closed a placeholder that takes no data, before
// the program opens anything: otherwise the input file would take the stream's number, and
// the program's output would go into its own input. A placeholder for standard output fails
// every write, so that results written nowhere end as a failure; one for standard error drops
// the messages, which is all a closed standard error can do with them.
void plug_closed_streams();

// Makes a write past the limit on the size of a file (ulimit -f) fail as a write to a full
// disk fails, with a message and status 1, where the system would end the program by a signal
// that leaves no word of what happened.
void fail_writes_past_size_limit();

// Gives a pipe on standard output a larger buffer where the system allows one: a reader that
// is a moment late then finds the program still at work instead of waiting for room.
void widen_stdout_pipe();

// Whether the stream is a terminal that shows UTF-8, where each line shows as it comes.
bool stream_is_terminal(int stream);

// Whether the stream is a regular file (a disk file on Windows), whose writes copy the bytes
// into the system's cache of the file.
bool stream_is_file(int stream);

// Whether standard output and standard error are one file, pipe or console (as after 2>&1).
bool streams_share_target();

// Where the streams share a target: whether standard output's descriptor may write standard
// error's bytes too and leave what each stream's own would. Both must be open for writing (a
// stream opened to read, 1<file, fails every write), and the target a file, pipe or socket,
// which keeps no trace of the descriptor a byte came through; a device may (the web page's
// tells the streams apart by it).
bool stdout_can_write_for_stderr();

// Writes all size bytes to the stream, waiting while a pipe that someone left non-blocking is
// full; false when the stream cannot take them. On a Windows console, bytes in UTF-8 show as
// their characters whatever the console's code page.
bool write_stream(int stream, const char* data, std::size_t size);

} // namespace tarvek
