#include "driver/line_scan.hpp"

#include "coords/coords.hpp"

#include <array>
#include <cstddef>

namespace tarvek {
namespace {

struct TokenSlot {
    char* buffer;
    std::size_t width;
};

const std::array<TokenSlot, 4> token_slots{{
    {latitude1_text, latitude_chars},
    {longitude1_text, longitude_chars},
    {latitude2_text, latitude_chars},
    {longitude2_text, longitude_chars},
}};

// The white-space class of the C locale, the newline included.
bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

int scan_pair_line(const char* line) {
    int stored = 0;
    for (const TokenSlot& slot : token_slots) {
        while (is_blank(*line)) {
            ++line;
        }
        if (*line == '\0') {
            break;
        }
        std::size_t length = 0;
        while (length < slot.width && *line != '\0' && !is_blank(*line)) {
            slot.buffer[length++] = *line++;
        }
        slot.buffer[length] = '\0';
        ++stored;
    }
    return stored;
}

} // namespace tarvek
