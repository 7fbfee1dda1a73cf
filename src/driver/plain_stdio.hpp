// The straightforward stdio path, built as a second program to check the fast one against.
#pragma once

#ifndef TARVEK_PLAIN_STDIO
#define TARVEK_PLAIN_STDIO 0
#endif

namespace tarvek {

// True in the reference build: lines read a byte at a time with getc, scanned with sscanf and
// printed with printf. Both builds write the same bytes; the fast one is the program.
constexpr bool plain_stdio = TARVEK_PLAIN_STDIO != 0;

} // namespace tarvek
