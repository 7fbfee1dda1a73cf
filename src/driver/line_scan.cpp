#include "driver/line_scan.hpp"

#include "coords/coords.hpp"
#include "driver/plain_stdio.hpp"

#include <array>
#include <cstddef>
#include <cstdio>
#include <cstring>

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

enum CharClass : unsigned char { token_char, blank_char, end_char };

// The white-space class of the C locale, the newline included, and the end of the line.
constexpr std::array<CharClass, 256> make_char_classes() {
    std::array<CharClass, 256> classes{};
    for (const char c : {' ', '\t', '\n', '\v', '\f', '\r'}) {
        classes[static_cast<unsigned char>(c)] = blank_char;
    }
    classes[0] = end_char;
    return classes;
}

constexpr std::array<CharClass, 256> char_classes = make_char_classes();

CharClass class_of(char c) { return char_classes[static_cast<unsigned char>(c)]; }

// Whether the width characters from at are all token characters; stops at the first that is
// not, so never reads past the end of the line.
template <std::size_t width> bool is_token_run(const char* at) {
    for (std::size_t i = 0; i < width; ++i) {
        if (class_of(at[i]) != token_char) {
            return false;
        }
    }
    return true;
}

template <std::size_t width> void store_token(char* buffer, const char* at) {
    std::memcpy(buffer, at, width);
    buffer[width] = '\0';
}

// The layout of nearly every line: four tokens of the full widths with one blank between
// them. Stores them and returns true, or returns false and stores nothing.
bool scan_full_widths(const char* line) {
    constexpr std::size_t lat = latitude_chars;
    constexpr std::size_t lon = longitude_chars;
    const char* const lon1 = line + lat + 1;
    const char* const lat2 = lon1 + lon + 1;
    const char* const lon2 = lat2 + lat + 1;
    if (!is_token_run<lat>(line) || class_of(line[lat]) != blank_char ||
        !is_token_run<lon>(lon1) || class_of(lon1[lon]) != blank_char ||
        !is_token_run<lat>(lat2) || class_of(lat2[lat]) != blank_char ||
        !is_token_run<lon>(lon2)) {
        return false;
    }
    store_token<lat>(latitude1_text, line);
    store_token<lon>(longitude1_text, lon1);
    store_token<lat>(latitude2_text, lat2);
    store_token<lon>(longitude2_text, lon2);
    return true;
}

} // namespace

int scan_pair_line(const char* line) {
    if constexpr (plain_stdio) {
        const int stored = std::sscanf(line, "%7s %8s %7s %8s", latitude1_text, longitude1_text,
                                       latitude2_text, longitude2_text);
        return stored == EOF ? 0 : stored;
    }
    if (scan_full_widths(line)) {
        return 4;
    }
    int stored = 0;
    for (const TokenSlot& slot : token_slots) {
        CharClass next;
        while ((next = class_of(*line)) == blank_char) {
            ++line;
        }
        if (next == end_char) {
            break;
        }
        std::size_t length = 0;
        do {
            slot.buffer[length++] = *line++;
        } while (length < slot.width && class_of(*line) == token_char);
        slot.buffer[length] = '\0';
        ++stored;
    }
    return stored;
}

} // namespace tarvek
