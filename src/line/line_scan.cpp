#include "line/line_scan.hpp"

#include "base/words.hpp"
#include "coords/coords.hpp"

#include <array>
#include <cstddef>
#include <cstdint>

namespace tarvek {
namespace {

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

CharClass class_of(char c) {
    return char_classes[static_cast<unsigned char>(c)];
}

constexpr std::uint64_t high_bits = byte_high_bits;

// Four tokens of the full widths with a blank after each of the first three.
constexpr std::size_t full_width_line = 2 * latitude_chars + 2 * longitude_chars + 3;
static_assert(full_width_line == 33 && latitude_chars == 7 && longitude_chars == 8);

} // namespace

// Checked four words and a byte at a time.
bool scan_full_widths(const char* line, CoordTexts& out) {
    const std::uint64_t words[4] = {load_word(line), load_word(line + 8), load_word(line + 16),
                                    load_word(line + 24)};
    const auto last = static_cast<unsigned char>(line[32]);
    // The top bit of each byte of word + 0x5F: set from '!' (0x21) up, as long as no byte has
    // its own top bit set, and then no byte carries into the next.
    constexpr std::uint64_t from_bang = 0x5F5F5F5F5F5F5F5F;
    const auto printable = [](std::uint64_t word) { return (word + from_bang) & high_bits; };
    constexpr std::uint64_t blank_first = high_bits & ~std::uint64_t{0x80};
    constexpr std::uint64_t blank_last = high_bits >> 8;
    const bool layout = ((words[0] | words[1] | words[2] | words[3]) & high_bits) == 0 &&
                        printable(words[0]) == blank_last && printable(words[1]) == high_bits &&
                        printable(words[2]) == blank_first && printable(words[3]) == blank_first &&
                        (words[0] >> 56) == ' ' && (words[2] & 0xFF) == ' ' &&
                        (words[3] & 0xFF) == ' ' && last > ' ' && last < 0x80;
    if (!layout) {
        return false;
    }
    // Each text buffer takes one word: the token and its terminating zero, or the token alone.
    const std::uint64_t texts[4] = {words[0] & ~(std::uint64_t{0xFF} << 56), words[1],
                                    words[2] >> 8, (words[3] >> 8) | (std::uint64_t{last} << 56)};
    store_word(out.latitude1, texts[0]);
    store_word(out.longitude1, texts[1]);
    out.longitude1[longitude_chars] = '\0';
    store_word(out.latitude2, texts[2]);
    store_word(out.longitude2, texts[3]);
    out.longitude2[longitude_chars] = '\0';
    return true;
}

int scan_pair_line(const char* line, std::size_t length, CoordTexts& texts) {
    if (length >= full_width_line && scan_full_widths(line, texts)) {
        return 4;
    }
    int stored = 0;
    for (const CoordSlot& slot : coord_slots) {
        char* const buffer = slot_text(texts, slot);
        CharClass next;
        while ((next = class_of(*line)) == blank_char) {
            ++line;
        }
        if (next == end_char) {
            break;
        }
        std::size_t length_stored = 0;
        do {
            buffer[length_stored++] = *line++;
        } while (length_stored < slot.text_chars && class_of(*line) == token_char);
        buffer[length_stored] = '\0';
        ++stored;
    }
    return stored;
}

} // namespace tarvek
