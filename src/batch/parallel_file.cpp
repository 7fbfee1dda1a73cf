#include "batch/parallel_file.hpp"

#include "batch/chunk.hpp"
#include "batch/range_cutter.hpp"
#include "batch/worker_pool.hpp"
#include "report/process.hpp"

#include <memory>
#include <new>

namespace tarvek {
namespace {

// Two chunks a worker: one to evaluate, one waiting to be written. A lone worker gets four: with
// two it waits, at nearly every chunk, for the writer to hand back the one it writes, and four
// take up the writer's unevenness into a file (measured: 1.07 times as fast as three, the same
// as eight).
std::size_t chunks_for(unsigned workers) {
    return workers == 1 ? 4 : 2 * std::size_t{workers};
}

} // namespace

ThreadsStatus run_pair_file_threads(TextFile& file, int echo, unsigned workers) {
    if (!file.can_read_at()) {
        return ThreadsStatus::not_started;
    }
    const std::unique_ptr<char[]> stage(new (std::nothrow) char[chunk_look_back() + 1]);
    WorkerPool pool(file, echo);
    if (stage == nullptr || pool.reserve(chunks_for(workers)) < 2 || pool.start(workers) == 0) {
        return ThreadsStatus::not_started;
    }
    RangeCutter cutter(file, stage.get());
    unsigned long long line_base = 0;
    std::size_t read = 0;
    std::size_t written = 0;
    bool more = true;
    for (;;) {
        while (more && read - written < pool.size()) {
            more = cutter.next(pool.chunk(read));
            if (more) {
                pool.submit();
                ++read;
            }
        }
        if (written == read) {
            break;
        }
        Chunk& chunk = pool.wait(written);
        // A failed read loses the one-thread reader's whole block, which may begin in this
        // chunk although its own reads went through: the next chunk tells.
        if (written + 1 < read && !chunk.read_failed) {
            if (const Chunk& next = pool.wait(written + 1); next.lost_from >= 0) [[unlikely]] {
                end_chunk_at_failure(file, chunk, next.lost_from);
            }
        }
        if (!write_chunk(chunk, echo, line_base)) {
            pool.stop();
            end_program(1);
        }
        ++written;
        if (chunk.read_failed) {
            pool.stop();
            return ThreadsStatus::read_error;
        }
        if (chunk.ends_file) {
            break;
        }
        if (chunk.goes_on) {
            cutter.go_on_after(chunk);
            more = true;
        }
    }
    pool.stop();
    return ThreadsStatus::finished;
}

} // namespace tarvek
