#include "driver/text_file.hpp"

#include "driver/plain_stdio.hpp"

#include <algorithm>
#include <cstring>

#if defined(_WIN32)
#include <sys/stat.h>
#endif

namespace tarvek {
namespace {

constexpr unsigned char ctrl_z = 0x1A;

} // namespace

TextFile::~TextFile() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

bool TextFile::open(const char* name) {
    // Binary mode: the text-mode translation is ours, identical on every platform.
    file_ = std::fopen(name, "rb");
#if defined(_WIN32)
    // Windows refuses to open a directory that POSIX opens and then fails to read; report it
    // as a read error there too, so that the output is the same everywhere.
    struct _stat info;
    if (file_ == nullptr && _stat(name, &info) == 0 && (info.st_mode & _S_IFMT) == _S_IFDIR) {
        failed_ = true;
        return true;
    }
#endif
    return file_ != nullptr;
}

bool TextFile::close() {
    std::FILE* file = file_;
    file_ = nullptr;
    return file == nullptr || std::fclose(file) == 0;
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
    const std::size_t got = std::fread(block_ + have, 1, block_bytes - have, file_);
    if (got < block_bytes - have) {
        if (std::ferror(file_)) {
            failed_ = true;
            return false;
        }
        ended_ = true;
    }
    std::size_t raw_end = have + got;

    // A Ctrl-Z ends the file: nothing from it on is ever read.
    if (void* z = std::memchr(block_, ctrl_z, raw_end)) {
        raw_end = static_cast<std::size_t>(static_cast<unsigned char*>(z) - block_);
        ended_ = true;
    }
    // A carriage return that closes the block waits for the next byte to decide its fate.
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
    const std::size_t read =
        plain_stdio ? read_line_by_bytes(buffer, size) : read_line_from_blocks(buffer, size);
    buffer[read] = '\0';
    if (length != nullptr) {
        *length = read;
    }
    if (failed_) {
        return ReadStatus::error;
    }
    return read > 0 ? ReadStatus::line : ReadStatus::end;
}

// The reference the block reader is checked against: one byte at a time through stdio.
std::size_t TextFile::read_line_by_bytes(char* buffer, std::size_t size) {
    std::size_t length = 0;
    while (!ended_ && !failed_ && length < size - 1) {
        int c = std::getc(file_);
        if (c == EOF) {
            failed_ = std::ferror(file_) != 0;
            ended_ = true;
            break;
        }
        if (c == ctrl_z) {
            ended_ = true;
            break;
        }
        if (c == '\r') {
            const int next = std::getc(file_);
            if (next == '\n') {
                c = '\n';
            } else if (next != EOF) {
                std::ungetc(next, file_);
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
        const std::size_t want = std::min(room - length, end_ - pos_);
        const unsigned char* start = block_ + pos_;
        const void* newline = std::memchr(start, '\n', want);
        const std::size_t take =
            newline != nullptr
                ? static_cast<std::size_t>(static_cast<const unsigned char*>(newline) - start) + 1
                : want;
        std::memcpy(buffer + length, start, take);
        length += take;
        pos_ += take;
        if (newline != nullptr) {
            break;
        }
    }
    return length;
}

} // namespace tarvek
