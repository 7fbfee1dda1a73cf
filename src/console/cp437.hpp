// Code page 437, the character set of the program's own texts (the header box, the degree sign),
// as Unicode: the code points for a Windows console and UTF-8 for a terminal, one table for both.
#pragma once

#include <array>
#include <cstddef>

namespace tarvek {

// The upper half of code page 437, indexed by byte - 0x80; the lower half is ASCII.
inline constexpr std::array<char16_t, 128> cp437_upper{
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

constexpr char16_t cp437_to_unicode(unsigned char byte) {
    return byte < 0x80 ? char16_t{byte} : cp437_upper[byte - 0x80];
}

namespace cp437_detail {

// One character in UTF-8 and a terminating zero; every code point of the table takes 2 or 3 bytes.
using Utf8Char = std::array<char, 4>;

constexpr Utf8Char utf8_of(char16_t code_point) {
    const auto unit = [](unsigned bits) { return static_cast<char>(bits); };
    if (code_point < 0x800) {
        return {unit(0xC0 | (code_point >> 6)), unit(0x80 | (code_point & 0x3F)), '\0', '\0'};
    }
    return {unit(0xE0 | (code_point >> 12)), unit(0x80 | ((code_point >> 6) & 0x3F)),
            unit(0x80 | (code_point & 0x3F)), '\0'};
}

constexpr std::array<Utf8Char, 128> utf8_table() {
    std::array<Utf8Char, 128> table{};
    for (std::size_t i = 0; i < table.size(); ++i) {
        table[i] = utf8_of(cp437_upper[i]);
    }
    return table;
}

inline constexpr std::array<Utf8Char, 128> upper_utf8_text = utf8_table();

constexpr std::array<const char*, 128> utf8_pointers() {
    std::array<const char*, 128> pointers{};
    for (std::size_t i = 0; i < pointers.size(); ++i) {
        pointers[i] = upper_utf8_text[i].data();
    }
    return pointers;
}

} // namespace cp437_detail

// The upper half in UTF-8, indexed by byte - 0x80: zero-terminated texts of 2 or 3 bytes.
inline constexpr std::array<const char*, 128> cp437_upper_utf8 = cp437_detail::utf8_pointers();

// The program's own text as a Windows console shows it: each byte as the character it stands
// for, and each newline as CR LF, as a Windows text stream writes it. Returns the end of what
// was written to out (UTF-16 code units: char16_t, or wchar_t on Windows), which needs room for
// 2 units a byte.
template <typename Unit>
constexpr Unit* cp437_to_console_utf16(const char* text, std::size_t size, Unit* out) {
    static_assert(sizeof(Unit) == sizeof(char16_t));
    for (std::size_t i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\n') {
            *out++ = Unit{u'\r'};
        }
        *out++ = static_cast<Unit>(cp437_to_unicode(byte));
    }
    return out;
}

} // namespace tarvek
