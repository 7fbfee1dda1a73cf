// Where there is no Windows console: the program's own texts are left to the caller.
#include "console/windows_console.hpp"

namespace tarvek {

bool stream_is_windows_console(int) {
    return false;
}

std::size_t write_own_text_to_console(int, const char*, std::size_t) {
    return 0;
}

} // namespace tarvek
