// The program's own code page 437 texts on a Windows console: written as the characters they
// stand for, so that they show right under any console code page (437, 850, 65001, 932 ...).
// A console draws the bytes it is given in its own code page, where 0xDA is a box corner only
// under 437 and its kin. A redirected stream keeps the bytes; text from the user goes out as
// bytes (write_stream).
#pragma once

#include <cstddef>

namespace tarvek {

// Whether the descriptor is a Windows console; never elsewhere.
bool stream_is_windows_console(int fd);

// Writes the program's own code page 437 text to the console fd through its Unicode interface.
// Returns how many bytes of text were written: size, or fewer when the console failed (0 where
// there is no console); the caller writes the rest as bytes, whose failure it sees.
std::size_t write_own_text_to_console(int fd, const char* cp437_text, std::size_t size);

} // namespace tarvek
