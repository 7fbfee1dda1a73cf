// Upper-case folding of code page 437 text, as applied to arguments and coordinate texts.
#pragma once

namespace tarvek {

// Folds one byte: ASCII letters to upper case, accented code page 437 letters through the
// folding table, every other byte unchanged.
unsigned char fold_char(unsigned char c);

// Folds a zero-terminated string in place.
void fold_string(char* s);

// Folds every argument in place, from the last to the first (the program name included).
void fold_args(int count, char** args);

} // namespace tarvek
