#include "input/text_file.hpp"

#include <cstring>

namespace tarvek {

TextFile::~TextFile() {
    close();
}

TextFile::OpenStatus TextFile::open(const char* name) {
    handle_ = open_input(name);
    if (handle_ == -1) {
        return OpenStatus::cannot_open;
    }
    may_wait_ = input_may_wait(handle_);
    if (!prepare_reading()) {
        return OpenStatus::no_memory;
    }
    read_ = read_handle;
    read_at_ = read_handle_at;
    context_ = &handle_;
    return OpenStatus::opened;
}

void TextFile::open_source(ReadFunction read, void* context, bool may_wait, long long size,
                           ReadAtFunction read_at) {
    read_ = read;
    read_at_ = read_at;
    context_ = context;
    may_wait_ = may_wait;
    source_size_ = size;
}

long TextFile::read_handle(void* context, unsigned char* buffer, std::size_t size) {
    return read_input(*static_cast<const InputHandle*>(context), buffer, size);
}

long TextFile::read_handle_at(const void* context, unsigned char* buffer, std::size_t size,
                              long long offset) {
    return read_input_at(*static_cast<const InputHandle*>(context), buffer, size, offset);
}

bool TextFile::can_read_at() const {
    return read_at_ != nullptr && !may_wait_;
}

long TextFile::read_at(unsigned char* buffer, std::size_t size, long long offset) const {
    return read_at_(context_, buffer, size, offset);
}

long long TextFile::reader_failure(long long from, long long to) const {
    // The reader's reads, as refill makes them.
    unsigned char block[block_bytes];
    long long at = 0;
    std::size_t size = block_bytes;
    // Up to the block that holds from, the last byte of each tells where the next starts.
    while (at + static_cast<long long>(size) <= from) {
        const long long last = at + static_cast<long long>(size) - 1;
        // A fault before from is met by the reads before these: there is nothing to tell.
        if (read_at(block, 1, last) <= 0) {
            return -1;
        }
        at = last + 1;
        size = read_bytes(block[0] == '\r');
    }
    while (at < to) {
        const long got = read_at(block, size, at);
        if (got <= 0) {
            return got < 0 ? at : -1;
        }
        at += got;
        size = read_bytes(block[got - 1] == '\r');
    }
    return -1;
}

unsigned TextFile::is_output() const {
    return handle_ != -1 ? input_is_output(handle_) : 0;
}

bool TextFile::close() {
    bool closed = true;
    if (stream_ != nullptr) {
        closed = std::fclose(stream_) == 0;
    } else if (handle_ != -1) {
        closed = close_input(handle_);
    }
    stream_ = nullptr;
    handle_ = -1;
    return closed;
}

bool TextFile::refill() {
    pos_ = 0;
    end_ = 0;
    if (ended_ || failed_) {
        return false;
    }
    const std::size_t want = read_bytes(held_cr_);
    std::size_t have = 0;
    if (held_cr_) {
        block_[have++] = '\r';
        held_cr_ = false;
    }
    if (may_wait_ && wait_hook_ != nullptr) {
        wait_hook_(wait_context_);
    }
    // One read, whatever it returns: a pipe or terminal hands over what has arrived.
    const long got = read_(context_, block_ + have, want);
    if (got < 0) {
        // A carriage return still held belongs to the piece the error cut short.
        failed_ = true;
        return false;
    }
    if (got == 0) {
        ended_ = true;
    }
    std::size_t raw_end = have + static_cast<std::size_t>(got);

    // A Ctrl-Z ends the file: nothing from it on is ever read.
    if (void* z = std::memchr(block_, ctrl_z, raw_end)) {
        raw_end = static_cast<std::size_t>(static_cast<unsigned char*>(z) - block_);
        ended_ = true;
    }
    // A carriage return that closes the read waits for the next byte to decide its fate.
    if (!ended_ && raw_end > 0 && block_[raw_end - 1] == '\r') {
        held_cr_ = true;
        --raw_end;
    }
    // The carriage returns before line feeds are dropped piece by piece, as they are read.
    end_ = raw_end;
    return end_ > 0 || !ended_;
}

TextFile::ReadStatus TextFile::read_line_across(char* buffer, std::size_t size,
                                                std::size_t* length) {
    const std::size_t read = read_piece(buffer, size);
    buffer[read] = '\0';
    if (length != nullptr) {
        *length = read;
    }
    // Only a piece still open when the error came is lost: a complete one ends before any read
    // that could fail.
    if (failed_) {
        return ReadStatus::error;
    }
    return read > 0 ? ReadStatus::line : ReadStatus::end;
}

long long TextFile::regular_size() const {
    if (may_wait_) {
        return -1;
    }
    return handle_ == -1 ? source_size_ : input_size(handle_);
}

} // namespace tarvek
