// The reference build's batch mode: every file on the one-thread loop.
#include "batch/parallel_file.hpp"
#include "batch/threads_setting.hpp"

namespace tarvek {

unsigned batch_threads(const TextFile&) {
    return 0;
}

ThreadsStatus run_pair_file_threads(TextFile&, int, unsigned) {
    return ThreadsStatus::not_started;
}

} // namespace tarvek
