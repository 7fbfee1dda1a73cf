// Where the main thread cuts a file into the ranges the workers read: each range starts where
// a piece of a line starts, after a line feed or a whole number of pieces into a line longer
// than the look-back, so that the pieces of every range are the one-thread loop's.
#pragma once

#include "batch/chunk.hpp"
#include "input/text_file.hpp"

namespace tarvek {

// Cuts the file into ranges of raw bytes for the workers, each to start where a piece of a
// line starts: after a line feed, or a whole number of pieces into a line longer than the
// look-back. The main thread reads only what it needs to find a cut.
class RangeCutter {
  public:
    // stage: room for chunk_look_back() + 1 bytes.
    RangeCutter(const TextFile& file, char* stage) : file_(file), stage_(stage) {}

    // Sets the range of the next chunk; false when nothing is left.
    bool next(Chunk& chunk);

    // Cuts on after a chunk whose worker found that the file goes on past the end the cutter
    // saw (it grew), from where the chunk's text ends.
    void go_on_after(const Chunk& chunk);

  private:
    // The cut where [from, end_most) holds no line feed: the line that runs through it
    // started after the last line feed before from, or at line_start_; its pieces are the raw
    // bytes, as no carriage return in it stands before a line feed.
    long long cut_in_long_line(Chunk& chunk, long long from, long long end_most);

    // The cut where the file ended before end_most: the chunk's range reaches its end, and it
    // is the last unless the file has grown again when the worker reads it.
    long long cut_at_end(Chunk& chunk, long long end_most);

    // The cut after a read that failed at offset: the chunk's range ends there, and it is the
    // last.
    long long cut_at_failure(Chunk& chunk, long long offset);

    const TextFile& file_;
    char* const stage_;
    long long position_ = 0;   // where the next range starts
    long long line_start_ = 0; // where the line through position_ starts
    bool done_ = false;
    bool started_ = false; // the file's first byte read, as the one-thread reader reads it first
};

} // namespace tarvek
