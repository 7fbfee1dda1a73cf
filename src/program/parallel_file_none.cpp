// The reference build's batch mode: every file on the one-thread loop.
#include "program/parallel_file.hpp"

namespace tarvek {

unsigned batch_threads(const TextFile&) {
    return 1;
}

ThreadsStatus run_pair_file_threads(TextFile&, int, unsigned) {
    return ThreadsStatus::not_started;
}

} // namespace tarvek
