#include "batch/worker_pool.hpp"

#include <algorithm>
#include <climits>
#include <new>

namespace tarvek {
namespace {

// A worker's stack: the evaluation of a line needs a few KiB. The usual 8 MiB a thread would
// make the memory a run reserves grow with the threads for nothing.
constexpr std::size_t worker_stack_bytes = std::size_t{256} << 10;

// A worker's stack, no smaller than the system allows.
std::size_t stack_bytes() {
#if defined(PTHREAD_STACK_MIN)
    return std::max<std::size_t>(worker_stack_bytes, PTHREAD_STACK_MIN);
#else
    return worker_stack_bytes;
#endif
}

} // namespace

std::size_t WorkerPool::reserve(std::size_t count) {
    const std::size_t text_bytes = chunk_text_bytes();
    const std::size_t out_bytes = text_bytes * chunk_output_factor + most_piece_output;
    count = std::min(count, most_chunks_in_flight);
    while (chunks_ < count) {
        memory_[chunks_].reset(new (std::nothrow) char[text_bytes + out_bytes]);
        if (memory_[chunks_] == nullptr) {
            break;
        }
        Chunk& c = ring_[chunks_];
        c.text = memory_[chunks_].get();
        c.out = c.text + text_bytes;
        c.out_capacity = out_bytes;
        ++chunks_;
    }
    return chunks_;
}

std::size_t WorkerPool::start(std::size_t count) {
    count = std::min(count, chunks_);
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) {
        return 0;
    }
    pthread_attr_setstacksize(&attributes, stack_bytes());
    while (workers_started_ < count &&
           pthread_create(&workers_[workers_started_], &attributes, run, this) == 0) {
        ++workers_started_;
    }
    pthread_attr_destroy(&attributes);
    return workers_started_;
}

void WorkerPool::submit() {
    std::condition_variable* wake = nullptr;
    {
        const std::lock_guard lock(mutex_);
        chunk(filled_).counted = false;
        chunk(filled_).done = false;
        ++filled_;
        // A wake of a sleeping worker costs the writer about as long as 40 KiB of messages
        // written: a chunk the writer needs no time soon is left to a worker still busy, which
        // takes it when done, unless there are more waiting than such workers.
        const std::size_t waiting = filled_ - taken_;
        const std::size_t busy = workers_started_ - idle_count_;
        const bool soon = filled_ - writing_ <= workers_started_;
        if (soon || waiting > busy) {
            wake = wake_idle();
        }
    }
    if (wake != nullptr) {
        wake->notify_one();
    }
}

// Under the lock: the worker that went idle last, told to look for work, or none.
std::condition_variable* WorkerPool::wake_idle() {
    if (idle_count_ == 0) {
        return nullptr;
    }
    const std::size_t worker = idle_[--idle_count_];
    woken_[worker] = true;
    return &wakes_[worker];
}

Chunk& WorkerPool::wait(std::size_t sequence) {
    Chunk& c = chunk(sequence);
    std::unique_lock lock(mutex_);
    writing_ = sequence;
    // The busy workers have not come to it yet: an idle one takes it now.
    if (sequence >= taken_) {
        if (std::condition_variable* const wake = wake_idle()) {
            wake->notify_one();
        }
    }
    chunk_done_.wait(lock, [&c] { return c.done; });
    return c;
}

void WorkerPool::stop() {
    std::array<std::condition_variable*, most_chunks_in_flight> wakes{};
    std::size_t count = 0;
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        while (std::condition_variable* wake = wake_idle()) {
            wakes[count++] = wake;
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        wakes[i]->notify_one();
    }
    for (std::size_t i = 0; i < workers_started_; ++i) {
        pthread_join(workers_[i], nullptr);
    }
    workers_started_ = 0;
}

void* WorkerPool::run(void* pool) {
    static_cast<WorkerPool*>(pool)->work();
    return nullptr;
}

// Under the lock. The chunks numbered that have no message are ready for the writer; those
// that have wait for a worker to put them together. formatted_ never stays on a chunk without
// messages: the writer may have written it, and its place in the ring hold another chunk.
void WorkerPool::number_chunks() {
    bool ready = false;
    while (numbered_ < filled_ && chunk(numbered_).counted) {
        Chunk& c = chunk(numbered_++);
        c.line_base = next_line_base_;
        next_line_base_ += c.pieces + c.rest_pieces;
        if (c.message_count == 0) {
            c.done = true;
            ready = true;
        }
    }
    while (formatted_ < numbered_ && chunk(formatted_).message_count == 0) {
        ++formatted_;
    }
    if (ready) {
        chunk_done_.notify_one();
    }
    // This worker takes the first to put together; the others may take the rest.
    for (std::size_t more = numbered_ - formatted_; more > 1; --more) {
        std::condition_variable* const wake = wake_idle();
        if (wake == nullptr) {
            break;
        }
        wake->notify_one();
    }
}

void WorkerPool::work() {
    std::unique_lock lock(mutex_);
    const std::size_t self = workers_joined_++;
    for (;;) {
        while (!stopping_ && formatted_ == numbered_ && taken_ == filled_) {
            idle_[idle_count_++] = self;
            woken_[self] = false;
            wakes_[self].wait(lock, [this, self] { return woken_[self]; });
        }
        if (stopping_) {
            return;
        }
        // The messages of an evaluated chunk first: the writer waits for the oldest.
        if (formatted_ < numbered_) {
            Chunk& c = chunk(formatted_++);
            number_chunks();
            lock.unlock();
            format_chunk_messages(c);
            lock.lock();
            c.done = true;
            chunk_done_.notify_one();
            continue;
        }
        Chunk& c = chunk(taken_++);
        lock.unlock();
        load_chunk(file_, c);
        evaluate_chunk(c, echo_);
        lock.lock();
        c.counted = true;
        number_chunks();
    }
}

} // namespace tarvek
