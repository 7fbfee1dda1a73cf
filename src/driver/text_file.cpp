#include "driver/text_file.hpp"

#include "driver/plain_stdio.hpp"

#include <algorithm>
#include <cstring>

namespace tarvek {
namespace {

constexpr unsigned char ctrl_z = 0x1A;

} // namespace

TextFile::~TextFile() {
    close();
}

TextFile::OpenStatus TextFile::open(const char* name) {
    handle_ = open_input(name);
    if (handle_ == -1) {
        return OpenStatus::cannot_open;
    }
    may_wait_ = input_may_wait(handle_);
    if constexpr (plain_stdio) {
        // A stream over a descriptor that is open fails only for want of memory.
        stream_ = input_stream(handle_);
        if (stream_ == nullptr) {
            return OpenStatus::no_memory;
        }
    }
    read_ = read_handle;
    context_ = &handle_;
    return OpenStatus::opened;
}

void TextFile::open_source(ReadFunction read, void* context, bool may_wait, long long size) {
    read_ = read;
    context_ = context;
    may_wait_ = may_wait;
    source_size_ = size;
}

long TextFile::read_handle(void* context, unsigned char* buffer, std::size_t size) {
    return read_input(*static_cast<const InputHandle*>(context), buffer, size);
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
    std::size_t have = 0;
    if (held_cr_) {
        block_[have++] = '\r';
        held_cr_ = false;
    }
    if (may_wait_ && wait_hook_ != nullptr) {
        wait_hook_();
    }
    // One read, whatever it returns: a pipe or terminal hands over what has arrived.
    const long got = read_(context_, block_ + have, block_bytes - have);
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
    // Drop every carriage return that stands before a line feed, compacting in place; the runs
    // between carriage returns move whole.
    std::size_t out = 0;
    std::size_t in = 0;
    while (in < raw_end) {
        const void* cr = std::memchr(block_ + in, '\r', raw_end - in);
        const std::size_t run_end =
            cr != nullptr ? static_cast<std::size_t>(static_cast<const unsigned char*>(cr) - block_)
                          : raw_end;
        if (out != in) {
            std::memmove(block_ + out, block_ + in, run_end - in);
        }
        out += run_end - in;
        in = run_end;
        if (in < raw_end) {
            if (in + 1 >= raw_end || block_[in + 1] != '\n') {
                block_[out++] = '\r';
            }
            ++in;
        }
    }
    end_ = out;
    return end_ > 0 || !ended_;
}

TextFile::ReadStatus TextFile::read_line(char* buffer, std::size_t size, std::size_t* length) {
    if constexpr (plain_stdio) {
        // Results of the lines before go out before getc may wait for a writer.
        if (may_wait_ && wait_hook_ != nullptr) {
            wait_hook_();
        }
    }
    const std::size_t read =
        plain_stdio ? read_line_by_bytes(buffer, size) : read_line_from_blocks(buffer, size);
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

TextFile::ReadStatus TextFile::read_text(const char*& data, std::size_t& size) {
    if (pos_ == end_ && !refill()) {
        return failed_ ? ReadStatus::error : ReadStatus::end;
    }
    data = reinterpret_cast<const char*>(block_ + pos_);
    size = end_ - pos_;
    pos_ = end_;
    return ReadStatus::line;
}

long long TextFile::regular_size() const {
    if (may_wait_) {
        return -1;
    }
    return handle_ == -1 ? source_size_ : input_size(handle_);
}

// The reference the block reader is checked against: one byte at a time through stdio.
std::size_t TextFile::read_line_by_bytes(char* buffer, std::size_t size) {
    std::size_t length = 0;
    while (!ended_ && !failed_ && length < size - 1) {
        int c = std::getc(stream_);
        if (c == EOF) {
            failed_ = std::ferror(stream_) != 0;
            ended_ = true;
            break;
        }
        if (c == ctrl_z) {
            ended_ = true;
            break;
        }
        if (c == '\r') {
            const int next = std::getc(stream_);
            if (next == '\n') {
                c = '\n';
            } else if (next != EOF) {
                std::ungetc(next, stream_);
            } else if (std::ferror(stream_) != 0) {
                failed_ = true;
                break;
            }
        }
        buffer[length++] = static_cast<char>(c);
        if (c == '\n') {
            break;
        }
    }
    return length;
}

std::size_t TextFile::read_line_from_blocks(char* buffer, std::size_t size) {
    std::size_t length = 0;
    const std::size_t room = size - 1;
    while (length < room) {
        if (pos_ == end_ && !refill()) {
            break;
        }
        const char* start = reinterpret_cast<const char*>(block_ + pos_);
        const std::size_t take = piece_length(start, end_ - pos_, room - length);
        std::memcpy(buffer + length, start, take);
        length += take;
        pos_ += take;
        // A read may leave nothing to take (a carriage return it holds back): read again.
        if (take != 0 && start[take - 1] == '\n') {
            break;
        }
    }
    return length;
}

} // namespace tarvek
