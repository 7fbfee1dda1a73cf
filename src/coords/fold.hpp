// Upper-case folding of code page 437 text, as applied to arguments and coordinate texts.
#pragma once

#include <array>

namespace tarvek {

// Every byte folded: ASCII letters to upper case, accented code page 437 letters through the
// folding table, every other byte unchanged.
extern const std::array<unsigned char, 256> fold_map;

// Folds one byte. Inline, with fold_string: every coordinate text of a file is folded.
inline unsigned char fold_char(unsigned char c) {
    return fold_map[c];
}

// Folds a zero-terminated string in place.
inline void fold_string(char* s) {
    for (; *s != '\0'; ++s) {
        *s = static_cast<char>(fold_char(static_cast<unsigned char>(*s)));
    }
}

// Folds every argument in place, from the last to the first (the program name included).
void fold_args(int count, char** args);

} // namespace tarvek
