// The program's way of reading lines: whole blocks, one read each, cut into lines in memory.
#include "input/text_file.hpp"

#include <cstring>

namespace tarvek {

bool TextFile::prepare_reading() {
    return true;
}

std::size_t TextFile::read_piece(char* buffer, std::size_t size) {
    std::size_t length = 0;
    const std::size_t room = piece_room(size);
    while (length < room) {
        if (pos_ == end_ && !refill()) {
            break;
        }
        const char* start = reinterpret_cast<const char*>(block_ + pos_);
        const std::size_t take = text_mode_piece_length(start, end_ - pos_, room - length);
        length += copy_piece(buffer + length, start, take);
        pos_ += take;
        // A read may leave nothing to take (a carriage return it holds back): read again.
        if (take != 0 && start[take - 1] == '\n') {
            break;
        }
    }
    return length;
}

} // namespace tarvek
