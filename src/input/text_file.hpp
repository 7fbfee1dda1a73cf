// Reading a DOS text file the same on every platform.
#pragma once

#include "input/piece_rule.hpp"
#include "system/input_file.hpp"

#include <cstddef>
#include <cstdio>
#include <cstring>

namespace tarvek {

// A text file read in DOS text mode: a carriage return before a line feed is dropped and a
// Ctrl-Z byte ends the file. Every byte a read returns is used at once: a short read from a
// pipe or terminal is never held back to fill a block, a Ctrl-Z ends the reading with no
// further read, and the lines before a read error are all handed out before the error. Reads
// in large blocks, in one pass and constant memory.
class TextFile {
  public:
    enum class ReadStatus { line, end, error };
    enum class OpenStatus { opened, cannot_open, no_memory };

    // One read from where the bytes come from, as read_input makes it; one at an offset, as
    // read_input_at makes it.
    using ReadFunction = long (*)(void* context, unsigned char* buffer, std::size_t size);
    using ReadAtFunction = long (*)(const void* context, unsigned char* buffer, std::size_t size,
                                    long long offset);

    TextFile() = default;
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;
    ~TextFile();

    // Opens name for reading.
    OpenStatus open(const char* name);

    // Reads from read(context, ...) instead of a file, for the tests of short reads and
    // errors; size is what regular_size reports, and read_at, when given, reads at an offset
    // as read_at does. Only the block reader takes this, not the byte-at-a-time reference.
    void open_source(ReadFunction read, void* context, bool may_wait, long long size = -1,
                     ReadAtFunction read_at = nullptr);

    // Which standard streams write to the open file (see input_is_output); 0 for none.
    unsigned is_output() const;

    // hook(context) runs before every read that may wait for a writer (a pipe, a terminal), so
    // that what was computed from the lines before can be written out first.
    void set_wait_hook(void (*hook)(void*), void* context = nullptr) {
        wait_hook_ = hook;
        wait_context_ = context;
    }

    // Reads the next line into buffer, as fgets does in text mode: at most size - 1 characters
    // and a terminating zero, the newline kept when it fits. Returns line when a whole line or
    // piece was read; a piece cut short by a read error is dropped and gives error.
    // The number of characters read, zero bytes included, goes to length when it is given.
    ReadStatus read_line(char* buffer, std::size_t size, std::size_t* length = nullptr) {
        // A piece that lies whole in the bytes read is handed out here, without a call.
        if (const std::size_t take = whole_piece(size); take != 0) {
            const char* start = reinterpret_cast<const char*>(block_ + pos_);
            pos_ += take;
            const std::size_t read = copy_piece(buffer, start, take);
            buffer[read] = '\0';
            if (length != nullptr) {
                *length = read;
            }
            return ReadStatus::line;
        }
        return read_line_across(buffer, size, length);
    }

    // read_line, but a piece that lies whole in the bytes read is handed out where it lies, in
    // the reader's block, with no terminating zero and piece_slack_bytes defined bytes behind
    // it: text then points there, and the piece is good until the next read. A piece that ends
    // in a carriage return and a line feed is translated there, its newline written over the
    // carriage return: a copy of it, scanned at once, would wait for the copy's stores. Any
    // other piece is read into buffer as read_line reads it, and text points to buffer.
    ReadStatus read_piece_in_place(char* buffer, std::size_t size, const char*& text,
                                   std::size_t& length) {
        char* start = reinterpret_cast<char*>(block_ + pos_);
        if (const std::size_t take = whole_piece(size); take != 0) {
            pos_ += take;
            text = start;
            length = take;
            // Its line feed stays behind it, one of the defined bytes a piece has there.
            if (ends_in_return_newline(start, take)) {
                start[take - 2] = '\n';
                length = take - 1;
            }
            return ReadStatus::line;
        }
        text = buffer;
        return read_line(buffer, size, &length);
    }

    // The bytes read and not yet handed out, which lie in the reader's block with
    // piece_slack_bytes defined bytes behind them, untranslated; good until the next read. A
    // caller may take pieces from their start itself, where it knows them to be whole pieces
    // that need no translation, and hand them out with pass_pieces.
    std::size_t bytes_in_place(const char*& text) const {
        text = reinterpret_cast<const char*>(block_ + pos_);
        return end_ - pos_;
    }

    // Hands out the first size bytes of bytes_in_place, whole pieces the caller has taken.
    void pass_pieces(std::size_t size) { pos_ += size; }

    // The size of a regular file, or -1 for input that may wait for a writer.
    long long regular_size() const;

    // Whether read_at can read the file's raw bytes; and one read of them at offset, from any
    // thread, leaving the reading of lines alone: bytes read, 0 at the end, -1 on an error.
    bool can_read_at() const;
    long read_at(unsigned char* buffer, std::size_t size, long long offset) const;

    // Where the reader of lines, reading the file from its start in its blocks, would meet a
    // failed read at or before the block that holds the byte at to - 1, when the bytes of
    // [from, to) are read at an offset and a read of them failed: the offset of the first byte
    // it would not have (a failed read hands out nothing of its block), or -1 where every read
    // of its goes through (the fault has passed, or lies before from). Reads the file at an offset,
    // from any thread; for the threads, which must stop where the reader stops.
    long long reader_failure(long long from, long long to) const;

    // Closes the file; false when closing failed.
    bool close();

  private:
    // The two ways of reading lines, one in each build: in blocks (text_file_blocks.cpp) and,
    // in the reference build, a byte at a time through stdio (text_file_getc.cpp). The first
    // readies an opened file, false for want of memory; the second reads one line as
    // read_line does and returns its length.
    bool prepare_reading();
    std::size_t read_piece(char* buffer, std::size_t size);

    // The length of the next piece, read with a buffer of size bytes, where the bytes read hold
    // it whole; 0 where they do not.
    std::size_t whole_piece(std::size_t size) const {
        const std::size_t left = end_ - pos_;
        const std::size_t room = piece_room(size);
        if (left == 0 || room == 0) {
            return 0;
        }
        const char* start = reinterpret_cast<const char*>(block_ + pos_);
        const std::size_t take = text_mode_piece_length(start, left, room);
        return take == room || start[take - 1] == '\n' ? take : 0;
    }

    // read_line for a piece that the bytes read do not hold whole.
    ReadStatus read_line_across(char* buffer, std::size_t size, std::size_t* length);

    // Copies the piece of take bytes at start to out as it is read, its carriage return
    // before a line feed dropped, and returns its length.
    static std::size_t copy_piece(char* out, const char* start, std::size_t take) {
        // A copy of a constant size takes no call: that of a usual line and its newline, with
        // or without a carriage return before it.
        if (take == usual_piece_chars) {
            std::memcpy(out, start, usual_piece_chars);
        } else if (take == usual_piece_chars + 1) {
            std::memcpy(out, start, usual_piece_chars + 1);
        } else {
            std::memcpy(out, start, take);
        }
        if (ends_in_return_newline(start, take)) {
            out[take - 2] = '\n';
            return take - 1;
        }
        return take;
    }

    // Makes one read and checks what it returned; false at end of file or on an error.
    bool refill();

    static long read_handle(void* context, unsigned char* buffer, std::size_t size);
    static long read_handle_at(const void* context, unsigned char* buffer, std::size_t size,
                               long long offset);

    // The most one read takes, and what it takes after a read that ended in a carriage return,
    // which waits in the block for its successor.
    static constexpr std::size_t block_bytes = 1 << 16;
    static constexpr std::size_t read_bytes(bool held_cr) {
        return block_bytes - (held_cr ? 1 : 0);
    }

    InputHandle handle_ = -1;
    std::FILE* stream_ = nullptr; // the byte-at-a-time reference reads through stdio
    ReadFunction read_ = nullptr;
    ReadAtFunction read_at_ = nullptr;
    void* context_ = nullptr;
    bool may_wait_ = false;
    long long source_size_ = -1; // what regular_size reports for a source of open_source
    void (*wait_hook_)(void*) = nullptr;
    void* wait_context_ = nullptr;
    // The bytes read, and the slack behind them for the scan of a piece where it lies: zeroed
    // once, so that every byte behind the bytes read is defined, whatever read left it there.
    unsigned char block_[block_bytes + piece_slack_bytes]{};
    std::size_t pos_ = 0;  // next byte to hand out
    std::size_t end_ = 0;  // end of the bytes read
    bool held_cr_ = false; // a carriage return at the end of a read, pending its successor
    bool ended_ = false;   // end of file or a Ctrl-Z reached: nothing more to read
    bool failed_ = false;  // a read error occurred
};

} // namespace tarvek
