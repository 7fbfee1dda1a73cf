// The straightforward stdio path, built as a second program to check the fast one against.
#pragma once

#ifndef TARVEK_PLAIN_STDIO
#define TARVEK_PLAIN_STDIO 0
#endif

namespace tarvek {

// True in the reference build, tarvek_plain, which only the tests build: lines read a byte at
// a time with getc (text_file.cpp), scanned with sscanf (line_scan.cpp), printed with printf
// (report.cpp), every file on one thread (parallel_file.cpp). Those are its only branches. Both
// builds write the same bytes; the other one is the program.
constexpr bool plain_stdio = TARVEK_PLAIN_STDIO != 0;

} // namespace tarvek
