// The builds without batches, the reference and the benchmark's extended one: every line
// goes through evaluate_line.
#include "line/batch_lines.hpp"

namespace tarvek {

// Set by test builds only; there are no batches here either way.
bool test_batches_off = false;

bool take_usual_line(LineBatch&, const char*, std::size_t) {
    return false;
}

std::size_t take_usual_lines(LineBatch&, const char*, std::size_t) {
    return 0;
}

void evaluate_batch(LineBatch&) {}

char* put_exact_result(char* out, const LineBatch&, std::size_t) {
    return out;
}

} // namespace tarvek
