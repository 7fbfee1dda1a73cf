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

  private:
    // The cut where [from, end_most) holds no line feed: the line that runs through it
    // started after the last line feed before from, or at line_start_; its pieces are the raw
    // bytes, as no carriage return in it stands before a line feed.
    long long cut_in_long_line(long long from, long long end_most);

    const TextFile& file_;
    char* const stage_;
    long long position_ = 0;   // where the next range starts
    long long line_start_ = 0; // where the line through position_ starts
    bool done_ = false;
};

} // namespace tarvek
