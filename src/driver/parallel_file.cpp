#include "driver/parallel_file.hpp"

#include "driver/console.hpp"
#include "driver/pair_line.hpp"
#include "driver/plain_stdio.hpp"
#include "driver/process.hpp"
#include "driver/report.hpp"

#include <sched.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace tarvek {

// About 7,000 lines: a few milliseconds of work, few enough locks and wake-ups per line.
std::size_t chunk_bytes = std::size_t{1} << 18;

// Below this a file takes under a few tens of milliseconds on one thread.
long long smallest_threaded_file_bytes = 1 << 20;

namespace {

// The longest piece of a line one read hands out, as the one-thread loop reads it.
constexpr std::size_t piece_chars = line_buffer_bytes - 1;

constexpr unsigned most_threads = 256;

// Chunks read, being evaluated or waiting to be written: enough to keep every worker busy
// while the oldest is written, and few enough to keep memory small (under 1 MiB each).
constexpr std::size_t most_chunks_in_flight = 32;

// A bad line's message, to be written when the output before it has been.
struct LineError {
    std::size_t at;          // bytes of the chunk's output before it
    unsigned long long line; // the line's number within the chunk, from 1
    const char* message;
};

struct Chunk {
    std::vector<char> text; // whole pieces, from the start of a piece
    std::string out;        // the chunk's standard output
    std::vector<LineError> errors;
    unsigned long long pieces = 0;
    bool no_memory = false;
    bool done = false; // evaluated; guarded by the pool's mutex
};

// The lines of a chunk, collected as the one-thread loop would print them.
struct CollectedLine {
    Chunk& chunk;

    void echo(const char* text) { chunk.out.append(text); }
    void error(const char* message) {
        chunk.errors.push_back({chunk.out.size(), chunk.pieces, message});
    }
    void result() {
        char line[result_line_bytes];
        chunk.out.append(line, format_result_line(line));
    }
};

// Splits the chunk into pieces exactly as read_line hands them out and evaluates each.
void evaluate_chunk(Chunk& chunk, int echo) {
    chunk.out.clear();
    chunk.errors.clear();
    chunk.pieces = 0;
    chunk.no_memory = false;
    CollectedLine out{chunk};
    char line[line_buffer_bytes];
    const char* const text = chunk.text.data();
    const std::size_t size = chunk.text.size();
    for (std::size_t at = 0; at < size;) {
        const std::size_t take = piece_length(text + at, size - at, piece_chars);
        std::memcpy(line, text + at, take);
        line[take] = '\0';
        at += take;
        ++chunk.pieces;
        evaluate_line(line, take, echo, out);
    }
}

// The end of the last whole piece of text: through its last newline, then as many pieces of
// piece_chars as follow it.
std::size_t whole_pieces(const std::vector<char>& text) {
    const auto last_newline = std::find(text.rbegin(), text.rend(), '\n');
    const auto line_start = static_cast<std::size_t>(text.rend() - last_newline);
    return line_start + (text.size() - line_start) / piece_chars * piece_chars;
}

// Cuts the file into chunks that start where a piece of a line starts, so that every chunk
// splits into the pieces the one-thread loop reads.
class ChunkReader {
  public:
    explicit ChunkReader(TextFile& file) : file_(file) {}

    // Fills text with the next chunk; false when nothing is left.
    bool fill(std::vector<char>& text) {
        text.assign(carry_.begin(), carry_.end());
        carry_.clear();
        while (!done_ && (text.size() < chunk_bytes || whole_pieces(text) == 0)) {
            const char* data = nullptr;
            std::size_t size = 0;
            switch (file_.read_text(data, size)) {
            case TextFile::ReadStatus::line:
                text.insert(text.end(), data, data + size);
                break;
            case TextFile::ReadStatus::end:
                done_ = true;
                break;
            case TextFile::ReadStatus::error:
                done_ = true;
                failed_ = true;
                break;
            }
        }
        // At the end the last line counts whether or not it is whole; at a read error the
        // piece it cut short is lost, as the one-thread loop loses it.
        if (!done_ || failed_) {
            const std::size_t cut = whole_pieces(text);
            if (!done_) {
                carry_.assign(text.begin() + static_cast<std::ptrdiff_t>(cut), text.end());
            }
            text.resize(cut);
        }
        return !text.empty();
    }

    bool failed() const { return failed_; }

  private:
    TextFile& file_;
    std::vector<char> carry_; // the start of the next chunk
    bool done_ = false;
    bool failed_ = false;
};

class WorkerPool {
  public:
    WorkerPool(int echo, std::size_t chunks) : echo_(echo), ring_(chunks) {}
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;
    ~WorkerPool() { stop(); }

    // Starts up to count workers; returns how many started.
    std::size_t start(unsigned count) {
        try {
            for (unsigned i = 0; i < count; ++i) {
                workers_.emplace_back([this] { work(); });
            }
        } catch (const std::system_error&) {
        } catch (const std::bad_alloc&) {
        }
        return workers_.size();
    }

    Chunk& chunk(std::size_t sequence) { return ring_[sequence % ring_.size()]; }
    std::size_t size() const { return ring_.size(); }

    // Hands the chunk of the next sequence number, just filled, to the workers.
    void submit() {
        {
            const std::lock_guard lock(mutex_);
            chunk(filled_).done = false;
            ++filled_;
        }
        work_ready_.notify_one();
    }

    // Waits until the chunk of sequence is evaluated.
    Chunk& wait(std::size_t sequence) {
        Chunk& c = chunk(sequence);
        std::unique_lock lock(mutex_);
        chunk_done_.wait(lock, [&c] { return c.done; });
        return c;
    }

    // Ends and joins every worker; what they had not taken is left.
    void stop() {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        work_ready_.notify_all();
        for (std::thread& worker : workers_) {
            worker.join();
        }
        workers_.clear();
    }

  private:
    void work() {
        for (;;) {
            std::unique_lock lock(mutex_);
            work_ready_.wait(lock, [this] { return stopping_ || taken_ < filled_; });
            if (stopping_) {
                return;
            }
            Chunk& c = chunk(taken_++);
            lock.unlock();
            try {
                evaluate_chunk(c, echo_);
            } catch (const std::bad_alloc&) {
                c.no_memory = true;
            }
            lock.lock();
            c.done = true;
            lock.unlock();
            chunk_done_.notify_one();
        }
    }

    const int echo_;
    std::vector<Chunk> ring_;
    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable work_ready_;
    std::condition_variable chunk_done_;
    std::size_t filled_ = 0; // chunks handed to the workers
    std::size_t taken_ = 0;  // chunks a worker has taken
    bool stopping_ = false;
};

// Writes a chunk's output with its messages where they stand in input order; line_base is the
// number of the line before the chunk.
void write_chunk(const Chunk& chunk, unsigned long long& line_base) {
    std::size_t written = 0;
    for (const LineError& error : chunk.errors) {
        std::fwrite(chunk.out.data() + written, 1, error.at - written, stdout);
        written = error.at;
        print_line_error(line_base + error.line, error.message);
    }
    std::fwrite(chunk.out.data() + written, 1, chunk.out.size() - written, stdout);
    line_base += chunk.pieces;
}

unsigned cpus_to_run_on() {
    cpu_set_t cpus;
    if (sched_getaffinity(0, sizeof cpus, &cpus) == 0) {
        return static_cast<unsigned>(CPU_COUNT(&cpus));
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

unsigned threads_wanted() {
    if (const char* setting = std::getenv("TARVEK_THREADS")) {
        char* end = nullptr;
        const unsigned long threads = std::strtoul(setting, &end, 10);
        if (end != setting && *end == '\0' && threads >= 1) {
            return static_cast<unsigned>(std::min<unsigned long>(threads, most_threads));
        }
    }
    return cpus_to_run_on();
}

} // namespace

unsigned batch_threads(const TextFile& file) {
    if constexpr (plain_stdio) {
        return 1;
    }
    const long long size = file.regular_size();
    if (size < 0 || size < smallest_threaded_file_bytes || stdout_is_terminal()) {
        return 1;
    }
    const unsigned threads = threads_wanted();
    const unsigned long long chunks = static_cast<unsigned long long>(size) / chunk_bytes + 1;
    return static_cast<unsigned>(std::min<unsigned long long>(threads, chunks));
}

ThreadsStatus run_pair_file_threads(TextFile& file, int echo, unsigned threads) {
    try {
        WorkerPool pool(echo,
                        std::min<std::size_t>(2 * std::size_t{threads}, most_chunks_in_flight));
        if (pool.start(threads) == 0) {
            return ThreadsStatus::not_started;
        }
        // The header and anything else collected go out before the first chunk.
        console_flush();
        ChunkReader reader(file);
        unsigned long long line_base = 0;
        std::size_t read = 0;
        std::size_t written = 0;
        bool more = true;
        for (;;) {
            while (more && read - written < pool.size()) {
                more = reader.fill(pool.chunk(read).text);
                if (more) {
                    pool.submit();
                    ++read;
                }
            }
            if (written == read) {
                break;
            }
            Chunk& chunk = pool.wait(written);
            if (chunk.no_memory) {
                pool.stop();
                out_of_memory();
            }
            write_chunk(chunk, line_base);
            ++written;
            // Once a write has failed nothing more reaches the output: stop reading on.
            if (std::ferror(stdout) != 0) {
                pool.stop();
                end_program(1);
            }
        }
        pool.stop();
        return reader.failed() ? ThreadsStatus::read_error : ThreadsStatus::finished;
    } catch (const std::bad_alloc&) {
        // The pool's destructor has joined the workers.
        out_of_memory();
    }
}

} // namespace tarvek
