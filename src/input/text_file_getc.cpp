// The reference build's way of reading lines, which the block reader is checked against: one
// byte at a time through stdio.
#include "input/text_file.hpp"

#include <cstdio>

namespace tarvek {

// A stream over a descriptor that is open fails only for want of memory.
bool TextFile::prepare_reading() {
    stream_ = input_stream(handle_);
    return stream_ != nullptr;
}

std::size_t TextFile::read_piece(char* buffer, std::size_t size) {
    // Results of the lines before go out before getc may wait for a writer.
    if (may_wait_ && wait_hook_ != nullptr) {
        wait_hook_(wait_context_);
    }
    std::size_t length = 0;
    while (!ended_ && !failed_ && length < piece_room(size)) {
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

} // namespace tarvek
