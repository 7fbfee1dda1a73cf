// The worker threads of a threaded run and the ring of chunks they take: each chunk is loaded
// and evaluated by one worker while the main thread cuts the next ranges and writes the oldest.
#pragma once

#include "batch/chunk.hpp"
#include "input/text_file.hpp"

#include <pthread.h>

#include <array>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>

namespace tarvek {

class WorkerPool {
  public:
    WorkerPool(const TextFile& file, int echo) : file_(file), echo_(echo) {}
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;
    ~WorkerPool() { stop(); }

    // Takes the memory of up to count chunks; returns how many it has. All of a run's memory
    // is taken here, before anything is read, so that a want of it only means fewer chunks.
    std::size_t reserve(std::size_t count);

    // Starts up to count workers, never more than there are chunks; returns how many started.
    std::size_t start(std::size_t count);

    Chunk& chunk(std::size_t sequence) { return ring_[sequence % chunks_]; }
    std::size_t size() const { return chunks_; }

    // Hands the chunk of the next sequence number, just filled, to the workers.
    void submit();

    // Waits until the chunk of sequence is evaluated.
    Chunk& wait(std::size_t sequence);

    // Ends and joins every worker; what they had not taken is left.
    void stop();

  private:
    static void* run(void* pool);
    void work();
    void number_chunks();
    std::condition_variable* wake_idle();

    const TextFile& file_;
    const int echo_;
    std::array<std::unique_ptr<char[]>, most_chunks_in_flight> memory_;
    std::array<Chunk, most_chunks_in_flight> ring_;
    std::size_t chunks_ = 0;
    std::array<pthread_t, most_chunks_in_flight> workers_{};
    std::size_t workers_started_ = 0;
    std::mutex mutex_;
    std::condition_variable chunk_done_;
    // The workers waiting for work, each on its own, the one that went idle last on top: a
    // wake tells one worker, and the pool knows how many are busy. workers_joined_ numbers
    // them as they start.
    std::array<std::condition_variable, most_chunks_in_flight> wakes_;
    std::array<bool, most_chunks_in_flight> woken_{};
    std::array<std::size_t, most_chunks_in_flight> idle_{};
    std::size_t idle_count_ = 0;
    std::size_t workers_joined_ = 0;
    std::size_t filled_ = 0;  // chunks handed to the workers
    std::size_t taken_ = 0;   // chunks a worker has taken
    std::size_t writing_ = 0; // the chunk the writer waits for, or wrote last
    // Chunks whose line_base is known, which the lines of all those before give, and the
    // number of the line after them; the chunks among these whose messages a worker has
    // taken to put together, or that have none.
    std::size_t numbered_ = 0;
    unsigned long long next_line_base_ = 0;
    std::size_t formatted_ = 0;
    bool stopping_ = false;
};

} // namespace tarvek
