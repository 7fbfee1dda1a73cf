// Program entry: argument folding, banner, mode table and exit status.
#pragma once

namespace tarvek {

// The whole program: folds the arguments, runs the mode the argument count selects and ends
// the process with error_flag. Never returns.
[[noreturn]] void program_entry(int count, char** args);

} // namespace tarvek
