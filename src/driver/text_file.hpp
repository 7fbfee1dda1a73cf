// Reading a DOS text file the same on every platform.
#pragma once

#include <cstddef>
#include <cstdio>

namespace tarvek {

// A text file read in DOS text mode: a carriage return before a line feed is dropped and a
// Ctrl-Z byte ends the file. Reads in large blocks, in one pass and constant memory.
class TextFile {
  public:
    enum class ReadStatus { line, end, error };

    TextFile() = default;
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;
    ~TextFile();

    // Opens name for reading; false when it cannot be opened.
    bool open(const char* name);

    // Reads the next line into buffer, as fgets does in text mode: at most size - 1 characters
    // and a terminating zero, the newline kept when it fits. Returns line when anything was read.
    // The number of characters read, zero bytes included, goes to length when it is given.
    ReadStatus read_line(char* buffer, std::size_t size, std::size_t* length = nullptr);

    // Closes the file; false when closing failed.
    bool close();

  private:
    std::size_t read_line_from_blocks(char* buffer, std::size_t size);
    std::size_t read_line_by_bytes(char* buffer, std::size_t size);

    // Reads and translates the next block; false at end of file or on an error.
    bool refill();

    static constexpr std::size_t block_bytes = 1 << 16;

    std::FILE* file_ = nullptr;
    unsigned char block_[block_bytes + 1];
    std::size_t pos_ = 0;  // next byte to hand out
    std::size_t end_ = 0;  // end of the translated bytes
    bool held_cr_ = false; // a carriage return at the end of a block, pending its successor
    bool ended_ = false;   // end of file or a Ctrl-Z reached: nothing more to read
    bool failed_ = false;  // a read error occurred
};

} // namespace tarvek
