// The DOS text-mode rules in their plainest form, the model the reader is tested against: a
// Ctrl-Z ends the file, a carriage return before a line feed is dropped, and a read hands out
// a piece of at most 159 characters, through the newline when it fits.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace test_support {

constexpr std::size_t dos_piece_chars = 159;

// The characters the reader hands out: up to the first Ctrl-Z, each CR LF as LF.
inline std::string dos_text(const std::string& bytes) {
    const std::string text = bytes.substr(0, bytes.find('\x1a'));
    std::string kept;
    std::size_t from = 0;
    for (std::size_t cr; (cr = text.find("\r\n", from)) != std::string::npos; from = cr + 1) {
        kept.append(text, from, cr - from);
    }
    kept.append(text, from);
    return kept;
}

// The length of the piece of text that starts at at.
inline std::size_t dos_piece(const std::string& text, std::size_t at) {
    const std::size_t most = std::min(dos_piece_chars, text.size() - at);
    const std::size_t newline = text.find('\n', at);
    return newline != std::string::npos && newline < at + most ? newline - at + 1 : most;
}

// Every piece of the file's bytes, in order.
inline std::vector<std::string> dos_pieces(const std::string& bytes) {
    const std::string text = dos_text(bytes);
    std::vector<std::string> pieces;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = dos_piece(text, at);
        pieces.push_back(text.substr(at, length));
        at += length;
    }
    return pieces;
}

} // namespace test_support
