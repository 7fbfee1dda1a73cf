#include "driver/parallel_file.hpp"

#include "driver/console.hpp"
#include "driver/pair_line.hpp"
#include "driver/plain_stdio.hpp"
#include "driver/process.hpp"
#include "driver/report.hpp"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <array>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

namespace tarvek {

// About 7,000 lines: a few milliseconds of work, few enough locks and wake-ups per line.
std::size_t chunk_bytes = std::size_t{1} << 18;

// Below this a file takes under a few tens of milliseconds on one thread.
long long smallest_threaded_file_bytes = 1 << 20;

// A result line is 77 bytes for at least 34 of text, a message's mark 6 bytes for at least 2:
// a chunk of any text fits, and only a test build sees a chunk that does not.
std::size_t chunk_output_factor = 3;

namespace {

// The longest piece of a line one read hands out, as the one-thread loop reads it.
constexpr std::size_t piece_chars = line_buffer_bytes - 1;

// A worker's stack: the evaluation of a line needs a few KiB. The usual 8 MiB a thread would
// make the memory a run reserves grow with the threads for nothing.
constexpr std::size_t worker_stack_bytes = std::size_t{256} << 10;

// A bad line's message, in a chunk's output where it stands: a zero byte, which no output
// holds (an echoed text ends at its first zero byte, a result line has none), the message's
// number in the chunk's table, and the line's number within the chunk.
using ChunkLine = std::uint32_t;
constexpr std::size_t mark_bytes = 2 + sizeof(ChunkLine);

// The distinct messages one chunk can name; a bad line whose message finds no room is left to
// the writer, with the rest of the chunk.
constexpr std::size_t most_messages = 16;

// The most output one piece of a line adds to a chunk.
constexpr std::size_t most_piece_output = std::max({result_line_bytes, piece_chars, mark_bytes});

// The most text one chunk holds: chunks are cut at a piece boundary at or before chunk_bytes,
// or at the first one after it where there is none before (at most a piece in).
std::size_t chunk_text_capacity() {
    return std::max(chunk_bytes, piece_chars);
}

struct Chunk {
    char* text = nullptr;  // whole pieces, from the start of a piece
    std::size_t size = 0;  // bytes of text
    char* out = nullptr;   // the chunk's standard output, with the marks of its messages
    std::size_t out_capacity = 0;
    std::size_t out_size = 0;
    std::array<const char*, most_messages> messages{};
    std::size_t message_count = 0;
    unsigned long long pieces = 0; // pieces evaluated
    std::size_t evaluated = 0;     // bytes of text evaluated; the writer takes the rest
    bool done = false;             // evaluated; guarded by the pool's mutex
};

// The lines of a chunk, collected as the one-thread loop would print them.
struct CollectedLine {
    Chunk& chunk;
    bool no_room = false; // the line's message has no number in the chunk's table

    void echo(const char* text) {
        const std::size_t size = std::strlen(text);
        std::memcpy(chunk.out + chunk.out_size, text, size);
        chunk.out_size += size;
    }
    void error(const char* message) {
        std::size_t number = 0;
        while (number < chunk.message_count && chunk.messages[number] != message) {
            ++number;
        }
        if (number == chunk.message_count) {
            if (number == most_messages) {
                no_room = true;
                return;
            }
            chunk.messages[chunk.message_count++] = message;
        }
        char* mark = chunk.out + chunk.out_size;
        mark[0] = '\0';
        mark[1] = static_cast<char>(number);
        const auto line = static_cast<ChunkLine>(chunk.pieces + 1);
        std::memcpy(mark + 2, &line, sizeof line);
        chunk.out_size += mark_bytes;
    }
    void result() { chunk.out_size = static_cast<std::size_t>(format_result_line(chunk.out + chunk.out_size) - chunk.out); }
};

// Splits the chunk into pieces exactly as read_line hands them out and evaluates each, while
// the output has room for what a piece can give.
void evaluate_chunk(Chunk& chunk, int echo) {
    chunk.out_size = 0;
    chunk.message_count = 0;
    chunk.pieces = 0;
    CollectedLine out{chunk};
    char line[line_buffer_bytes];
    std::size_t at = 0;
    while (at < chunk.size && chunk.out_capacity - chunk.out_size >= most_piece_output) {
        const std::size_t take = piece_length(chunk.text + at, chunk.size - at, piece_chars);
        std::memcpy(line, chunk.text + at, take);
        line[take] = '\0';
        evaluate_line(line, take, echo, out);
        if (out.no_room) {
            break;
        }
        ++chunk.pieces;
        at += take;
    }
    chunk.evaluated = at;
}

// Evaluates and prints pieces of text on this thread, as the one-thread loop does, with
// line_number the number of the line before them; false once a write has failed.
bool print_pieces(const char* text, std::size_t size, int echo, unsigned long long& line_number) {
    PrintedLine out{line_number};
    char line[line_buffer_bytes];
    for (std::size_t at = 0; at < size;) {
        if (output_failed()) {
            return false;
        }
        const std::size_t take = piece_length(text + at, size - at, piece_chars);
        std::memcpy(line, text + at, take);
        line[take] = '\0';
        at += take;
        ++line_number;
        evaluate_line(line, take, echo, out);
    }
    return true;
}

// Hands a chunk's output to the console with each message at its place, checking for a failed
// write where the one-thread loop checks (nothing of a line after the failed one goes out),
// then prints what the worker left; line_base is the number of the line before the chunk.
// False once a write has failed.
bool write_chunk(const Chunk& chunk, int echo, unsigned long long& line_base) {
    const char* at = chunk.out;
    const char* const end = chunk.out + chunk.out_size;
    for (;;) {
        const void* found = std::memchr(at, '\0', static_cast<std::size_t>(end - at));
        const char* const mark = found != nullptr ? static_cast<const char*>(found) : end;
        out_write(at, static_cast<std::size_t>(mark - at));
        if (output_failed()) {
            return false;
        }
        if (mark == end) {
            break;
        }
        ChunkLine line;
        std::memcpy(&line, mark + 2, sizeof line);
        print_line_error(line_base + line, chunk.messages[static_cast<unsigned char>(mark[1])]);
        at = mark + mark_bytes;
    }
    line_base += chunk.pieces;
    return print_pieces(chunk.text + chunk.evaluated, chunk.size - chunk.evaluated, echo,
                        line_base);
}

// The end of the last whole piece of text: through its last newline, then as many pieces of
// piece_chars as follow it.
std::size_t whole_pieces(const char* text, std::size_t size) {
    std::size_t line_start = size;
    while (line_start > 0 && text[line_start - 1] != '\n') {
        --line_start;
    }
    return line_start + (size - line_start) / piece_chars * piece_chars;
}

// Where a chunk of text that holds size bytes ends: at the last piece boundary at or before
// chunk_bytes, else at the first one after it; 0 while that is not yet known. At the end of
// the file (ended) the rest is a chunk of its own once it is small enough.
std::size_t chunk_cut(const char* text, std::size_t size, bool ended) {
    if (ended && size <= chunk_bytes) {
        return size;
    }
    const std::size_t limit = std::min(size, chunk_bytes);
    std::size_t line_start = limit;
    while (line_start > 0 && text[line_start - 1] != '\n') {
        --line_start;
    }
    if (const std::size_t cut = line_start + (limit - line_start) / piece_chars * piece_chars;
        cut > 0) {
        return cut;
    }
    // No boundary before the limit: the text before it is the start of a line shorter than a
    // piece, which ends at its newline or after a whole piece.
    const void* newline = std::memchr(text + limit, '\n', size - limit);
    const std::size_t cut =
        newline != nullptr
            ? std::min(static_cast<std::size_t>(static_cast<const char*>(newline) - text) + 1,
                       piece_chars)
            : piece_chars;
    if (cut <= size) {
        return cut;
    }
    return ended ? size : 0;
}

// Cuts the file into chunks that start where a piece of a line starts, so that every chunk
// splits into the pieces the one-thread loop reads. Reads into a stage of its own, which
// holds the text read but not yet handed out.
class ChunkReader {
  public:
    // The stage a reader needs: a chunk's text and a read.
    static std::size_t stage_bytes() { return chunk_text_capacity() + TextFile::block_bytes; }

    ChunkReader(TextFile& file, char* stage) : file_(file), stage_(stage) {}

    // Fills text (chunk_text_capacity() bytes of room) with the next chunk and returns its
    // size; 0 when nothing is left.
    std::size_t fill(char* text) {
        for (;;) {
            const std::size_t size = end_ - begin_;
            const std::size_t cut =
                !ended_ && size < chunk_bytes ? 0 : chunk_cut(stage_ + begin_, size, ended_);
            if (cut == 0 && !ended_) {
                read_more();
                continue;
            }
            std::memcpy(text, stage_ + begin_, cut);
            begin_ += cut;
            return cut;
        }
    }

    bool failed() const { return failed_; }

  private:
    // Appends one read to the stage.
    void read_more() {
        if (stage_bytes() - end_ < TextFile::block_bytes) {
            std::memmove(stage_, stage_ + begin_, end_ - begin_);
            end_ -= begin_;
            begin_ = 0;
        }
        const char* data = nullptr;
        std::size_t size = 0;
        switch (file_.read_text(data, size)) {
        case TextFile::ReadStatus::line:
            std::memcpy(stage_ + end_, data, size);
            end_ += size;
            break;
        case TextFile::ReadStatus::end:
            ended_ = true;
            break;
        case TextFile::ReadStatus::error:
            // The piece the error cut short is lost, as the one-thread loop loses it.
            end_ = begin_ + whole_pieces(stage_ + begin_, end_ - begin_);
            ended_ = true;
            failed_ = true;
            break;
        }
    }

    TextFile& file_;
    char* const stage_;
    std::size_t begin_ = 0; // the first byte not yet handed out
    std::size_t end_ = 0;   // the end of the text read
    bool ended_ = false;
    bool failed_ = false;
};

class WorkerPool {
  public:
    explicit WorkerPool(int echo) : echo_(echo) {}
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;
    ~WorkerPool() { stop(); }

    // Takes the memory of up to count chunks; returns how many it has. All of a run's memory
    // is taken here, before anything is read, so that a want of it only means fewer chunks.
    std::size_t reserve(std::size_t count) {
        const std::size_t text_bytes = chunk_text_capacity();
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

    // Starts up to count workers, never more than there are chunks; returns how many started.
    std::size_t start(std::size_t count) {
        count = std::min(count, chunks_);
        pthread_attr_t attributes;
        if (pthread_attr_init(&attributes) != 0) {
            return 0;
        }
        pthread_attr_setstacksize(&attributes,
                                  std::max<std::size_t>(worker_stack_bytes, PTHREAD_STACK_MIN));
        while (workers_started_ < count &&
               pthread_create(&workers_[workers_started_], &attributes, run, this) == 0) {
            ++workers_started_;
        }
        pthread_attr_destroy(&attributes);
        return workers_started_;
    }

    Chunk& chunk(std::size_t sequence) { return ring_[sequence % chunks_]; }
    std::size_t size() const { return chunks_; }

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
        for (std::size_t i = 0; i < workers_started_; ++i) {
            pthread_join(workers_[i], nullptr);
        }
        workers_started_ = 0;
    }

  private:
    static void* run(void* pool) {
        static_cast<WorkerPool*>(pool)->work();
        return nullptr;
    }

    void work() {
        for (;;) {
            std::unique_lock lock(mutex_);
            work_ready_.wait(lock, [this] { return stopping_ || taken_ < filled_; });
            if (stopping_) {
                return;
            }
            Chunk& c = chunk(taken_++);
            lock.unlock();
            evaluate_chunk(c, echo_);
            lock.lock();
            c.done = true;
            lock.unlock();
            chunk_done_.notify_one();
        }
    }

    const int echo_;
    std::array<std::unique_ptr<char[]>, most_chunks_in_flight> memory_;
    std::array<Chunk, most_chunks_in_flight> ring_;
    std::size_t chunks_ = 0;
    std::array<pthread_t, most_chunks_in_flight> workers_{};
    std::size_t workers_started_ = 0;
    std::mutex mutex_;
    std::condition_variable work_ready_;
    std::condition_variable chunk_done_;
    std::size_t filled_ = 0; // chunks handed to the workers
    std::size_t taken_ = 0;  // chunks a worker has taken
    bool stopping_ = false;
};

unsigned cpus_to_run_on() {
    cpu_set_t cpus;
    if (sched_getaffinity(0, sizeof cpus, &cpus) == 0) {
        return static_cast<unsigned>(CPU_COUNT(&cpus));
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

} // namespace

std::size_t threads_setting(const char* text) {
    if (text == nullptr || *text == '\0') {
        return 0;
    }
    std::size_t threads = 0;
    for (; *text != '\0'; ++text) {
        if (*text < '0' || *text > '9') {
            return 0;
        }
        threads = std::min(threads * 10 + static_cast<std::size_t>(*text - '0'),
                           most_chunks_in_flight);
    }
    return threads;
}

unsigned batch_threads(const TextFile& file) {
    if constexpr (plain_stdio) {
        return 1;
    }
    const long long size = file.regular_size();
    if (size < 0 || size < smallest_threaded_file_bytes || stdout_is_terminal()) {
        return 1;
    }
    std::size_t threads = threads_setting(std::getenv("TARVEK_THREADS"));
    if (threads == 0) {
        threads = cpus_to_run_on();
    }
    const unsigned long long chunks = static_cast<unsigned long long>(size) / chunk_bytes + 1;
    return static_cast<unsigned>(
        std::min<unsigned long long>({threads, chunks, most_chunks_in_flight}));
}

ThreadsStatus run_pair_file_threads(TextFile& file, int echo, unsigned threads) {
    const std::unique_ptr<char[]> stage(new (std::nothrow) char[ChunkReader::stage_bytes()]);
    WorkerPool pool(echo);
    // Two chunks a worker: one to evaluate, one waiting to be written.
    if (stage == nullptr || pool.reserve(2 * std::size_t{threads}) < 2 ||
        pool.start(threads) == 0) {
        return ThreadsStatus::not_started;
    }
    ChunkReader reader(file, stage.get());
    unsigned long long line_base = 0;
    std::size_t read = 0;
    std::size_t written = 0;
    bool more = true;
    for (;;) {
        while (more && read - written < pool.size()) {
            Chunk& chunk = pool.chunk(read);
            chunk.size = reader.fill(chunk.text);
            more = chunk.size > 0;
            if (more) {
                pool.submit();
                ++read;
            }
        }
        if (written == read) {
            break;
        }
        if (!write_chunk(pool.wait(written), echo, line_base)) {
            pool.stop();
            end_program(1);
        }
        ++written;
    }
    pool.stop();
    return reader.failed() ? ThreadsStatus::read_error : ThreadsStatus::finished;
}

} // namespace tarvek
