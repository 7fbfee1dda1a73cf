// Command-line pair mode.
#pragma once

namespace tarvek {

// Evaluates the pair given as args[1..4] and prints its result line; a bad pair ends the
// process with status 1.
void run_arg_pair(char** args);

} // namespace tarvek
