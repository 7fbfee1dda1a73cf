// The search for a command-line switch.
#pragma once

namespace tarvek {

// Returns the position just behind switch_text in the last argument that begins with it, or
// nullptr. Compares byte for byte when exact is non-zero, otherwise ignoring ASCII letter case.
// The program name is never searched, so that the path it was started by cannot select a switch.
const char* find_switch(int count, char* const* args, const char* switch_text, int exact);

} // namespace tarvek
