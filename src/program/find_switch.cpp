/*
 * Compares the start of each argument with the switch text and keeps scanning after a match, so a
 * later one replaces it.
 */
#include "program/find_switch.hpp"

#include <cstring>

namespace tarvek {
namespace {

char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool begins_with(const char* arg, const char* prefix, std::size_t n, int exact) {
    for (std::size_t i = 0; i < n; ++i) {
        // A shorter argument stops here: its terminating zero differs from the prefix.
        const bool same =
            exact != 0 ? arg[i] == prefix[i] : ascii_lower(arg[i]) == ascii_lower(prefix[i]);
        if (!same) {
            return false;
        }
    }
    return true;
}

} // namespace

const char* find_switch(int count, char* const* args, const char* switch_text, int exact) {
    const std::size_t n = std::strlen(switch_text);
    const char* found = nullptr;
    for (int i = 1; i < count; ++i) {
        if (begins_with(args[i], switch_text, n, exact)) {
            // Points into the argument itself, not a copy. For a bare "/C" that is its terminating
            // zero: an empty string, not nullptr, so the switch still counts as found.
            found = args[i] + n;
        }
    }
    return found;
}

} // namespace tarvek
