// Bytes in a test's message: where two outputs part, and an excerpt written as a C string
// literal would be, so that control bytes, code page 437 bytes and line ends show.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace test_support {

// The first byte at which a and b differ (the shorter one's size when one begins the other).
inline std::size_t first_difference(const std::string& a, const std::string& b) {
    std::size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) {
        ++at;
    }
    return at;
}

// Up to count bytes from from, with \n, \\, \" and \xHH for every other byte outside ASCII's
// printable ones.
inline std::string escaped(const std::string& bytes, std::size_t from, std::size_t count) {
    std::string out;
    for (std::size_t i = from; i < bytes.size() && i - from < count; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\\' || c == '"') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

} // namespace test_support
