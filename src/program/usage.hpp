// The usage text.
#pragma once

namespace tarvek {

// Writes the usage text to standard error and sets error_flag.
void show_usage();

} // namespace tarvek
