#include "program/parallel_file.hpp"

#include "console/console.hpp"
#include "program/pair_line.hpp"
#include "program/process.hpp"
#include "program/report.hpp"

#include <pthread.h>
#if defined(__linux__)
#include <sched.h>
#endif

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

// The most text one chunk holds, and its look-back: a chunk's bytes are cut from the file after
// its last line feed, found in the look-back before the chunk's end, or after a whole piece of
// a longer line.
std::size_t chunk_text_capacity() {
    return std::max(chunk_bytes, piece_chars);
}
std::size_t chunk_look_back() {
    return std::max(chunk_text_capacity() / 4, piece_chars);
}

// What the main thread tries first: a few KiB before a chunk's end hold a line feed in any
// file of pairs.
constexpr std::size_t first_look_bytes = 4096;

// Each on cache lines of its own: the worker of one writes it while others work beside it.
struct alignas(64) Chunk {
    // Where the chunk's bytes are in the file, as the main thread cut them.
    long long offset = 0;
    std::size_t range = 0;
    bool to_end = false;     // the range reaches the end of the file
    bool cut_failed = false; // a read failed where the main thread looked for the cut

    char* text = nullptr;   // the chunk's text, translated: whole pieces, from the start of a piece
    std::size_t size = 0;   // bytes of text
    bool ends_file = false; // a Ctrl-Z, or a file that ended sooner than it was
    bool read_failed = false; // the text is what came before a failed read

    char* out = nullptr; // the chunk's standard output, with the marks of its messages
    std::size_t out_capacity = 0;
    std::size_t out_size = 0;
    std::array<const char*, most_messages> messages{};
    std::size_t message_count = 0;
    unsigned long long pieces = 0; // pieces evaluated
    std::size_t evaluated = 0;     // bytes of text evaluated; the writer takes the rest
    bool done = false;             // evaluated; guarded by the pool's mutex
};

// Copies the piece of a line that text starts with into line, as read_line hands it out with
// its terminating zero; returns its length.
std::size_t copy_piece(const char* text, std::size_t size, char (&line)[line_buffer_bytes]) {
    const std::size_t take = piece_length(text, size, piece_chars);
    std::memcpy(line, text, take);
    line[take] = '\0';
    return take;
}

// The lines of a chunk, collected as the one-thread loop would print them. The worker keeps
// them here, on its own stack, and hands them to the chunk when it is done: counters written
// for every line into the chunks, which lie side by side, would bounce between the cores.
struct CollectedLine {
    char* const out;
    std::size_t out_size = 0;
    unsigned long long pieces = 0; // pieces evaluated before the current one
    std::array<const char*, most_messages> messages{};
    std::size_t message_count = 0;
    bool no_room = false; // the line's message has no number in the table

    void echo(const char* text) {
        const std::size_t size = std::strlen(text);
        std::memcpy(out + out_size, text, size);
        out_size += size;
    }
    void error(const char* message) {
        std::size_t number = 0;
        while (number < message_count && messages[number] != message) {
            ++number;
        }
        if (number == message_count) {
            if (number == most_messages) {
                no_room = true;
                return;
            }
            messages[message_count++] = message;
        }
        char* mark = out + out_size;
        mark[0] = '\0';
        mark[1] = static_cast<char>(number);
        const auto line = static_cast<ChunkLine>(pieces + 1);
        std::memcpy(mark + 2, &line, sizeof line);
        out_size += mark_bytes;
    }
    void result() { out_size = static_cast<std::size_t>(format_result_line(out + out_size) - out); }
};

// Splits the chunk into pieces exactly as read_line hands them out and evaluates each, while
// the output has room for what a piece can give.
void evaluate_chunk(Chunk& chunk, int echo) {
    CollectedLine out{chunk.out};
    const char* const text = chunk.text;
    const std::size_t size = chunk.size;
    const std::size_t room = chunk.out_capacity - most_piece_output;
    char line[line_buffer_bytes];
    std::size_t at = 0;
    while (at < size && out.out_size <= room) {
        const std::size_t take = copy_piece(text + at, size - at, line);
        evaluate_line(line, take, echo, out);
        if (out.no_room) {
            break;
        }
        ++out.pieces;
        at += take;
    }
    chunk.out_size = out.out_size;
    chunk.pieces = out.pieces;
    chunk.messages = out.messages;
    chunk.message_count = out.message_count;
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
        const std::size_t take = copy_piece(text + at, size - at, line);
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

// The last line feed among the size bytes of text, or nullptr.
const char* last_newline(const char* text, std::size_t size) {
    for (std::size_t at = size; at > 0; --at) {
        if (text[at - 1] == '\n') {
            return text + at - 1;
        }
    }
    return nullptr;
}

// The end of the last whole piece of text: through its last newline, then as many pieces of
// piece_chars as follow it.
std::size_t whole_pieces(const char* text, std::size_t size) {
    const char* newline = last_newline(text, size);
    const std::size_t line_start =
        newline != nullptr ? static_cast<std::size_t>(newline - text) + 1 : 0;
    return line_start + (size - line_start) / piece_chars * piece_chars;
}

// Reads size bytes at offset into buffer as far as they go; the bytes read, and whether the
// file ended before them or a read failed.
struct RawRead {
    std::size_t got = 0;
    bool ended = false;
    bool failed = false;
};
RawRead read_raw(const TextFile& file, char* buffer, std::size_t size, long long offset) {
    RawRead raw;
    while (raw.got < size) {
        const long got = file.read_at(reinterpret_cast<unsigned char*>(buffer) + raw.got,
                                      size - raw.got, offset + static_cast<long long>(raw.got));
        if (got <= 0) {
            raw.ended = got == 0;
            raw.failed = got < 0;
            break;
        }
        raw.got += static_cast<std::size_t>(got);
    }
    return raw;
}

// A worker's reading of its chunk: the raw bytes of its range, translated as the one-thread
// loop's reader translates them. The range starts where a piece starts and, unless it reaches
// the end of the file, ends where one ends, with no carriage return left before a line feed.
void load_chunk(const TextFile& file, Chunk& chunk) {
    const RawRead raw = read_raw(file, chunk.text, chunk.range, chunk.offset);
    auto* const text = reinterpret_cast<unsigned char*>(chunk.text);
    std::size_t size = raw.got;
    chunk.ends_file = raw.ended && !chunk.to_end;
    chunk.read_failed = raw.failed || chunk.cut_failed;
    // A Ctrl-Z ends the file: nothing from it on counts, a read that failed behind it neither.
    if (const void* z = std::memchr(text, ctrl_z, size)) {
        size = static_cast<std::size_t>(static_cast<const unsigned char*>(z) - text);
        chunk.ends_file = true;
        chunk.read_failed = false;
    }
    size = drop_carriage_returns(text, size);
    // The piece a failed read cut short is lost, as the one-thread loop loses it.
    chunk.size = chunk.read_failed ? whole_pieces(chunk.text, size) : size;
}

// Cuts the file into ranges of raw bytes for the workers, each to start where a piece of a
// line starts: after a line feed, or a whole number of pieces into a line longer than the
// look-back. The main thread reads only what it needs to find a cut.
class RangeCutter {
  public:
    // stage: room for chunk_look_back() + 1 bytes.
    RangeCutter(const TextFile& file, char* stage) : file_(file), stage_(stage) {}

    // Sets the range of the next chunk; false when nothing is left.
    bool next(Chunk& chunk) {
        if (done_) {
            return false;
        }
        const std::size_t capacity = chunk_text_capacity();
        const long long end_most = position_ + static_cast<long long>(capacity);
        chunk.offset = position_;
        chunk.to_end = false;
        chunk.cut_failed = false;
        long long cut = 0;
        for (std::size_t look = std::min(first_look_bytes, chunk_look_back());;) {
            // One byte past the end too: the byte after a cut tells whether it is a boundary.
            const long long from = std::max(position_, end_most - static_cast<long long>(look));
            const std::size_t want = static_cast<std::size_t>(end_most - from) + 1;
            const RawRead raw = read_raw(file_, stage_, want, from);
            if (raw.failed) {
                // The worker reads the range too and meets the failure itself; the run ends
                // with the range whatever the worker finds.
                chunk.cut_failed = true;
                cut = end_most;
                done_ = true;
                break;
            }
            if (raw.got < want) {
                chunk.to_end = true;
                cut = end_most;
                done_ = true;
                break;
            }
            if (const char* newline = last_newline(stage_, want - 1)) {
                cut = from + (newline - stage_) + 1;
                line_start_ = cut;
                break;
            }
            if (from == position_ || look == chunk_look_back()) {
                cut = cut_in_long_line(from, end_most);
                break;
            }
            look = chunk_look_back();
        }
        chunk.range = static_cast<std::size_t>(cut - position_);
        position_ = cut;
        return chunk.range > 0;
    }

  private:
    // The cut where [from, end_most) holds no line feed: the line that runs through it
    // started after the last line feed before from, or at line_start_; its pieces are the raw
    // bytes, as no carriage return in it stands before a line feed.
    long long cut_in_long_line(long long from, long long end_most) {
        // The look-back's last byte read, the one at end_most, is still in the stage.
        const bool newline_after = stage_[end_most - from] == '\n';
        const bool cr_before = stage_[end_most - from - 1] == '\r';
        for (long long back = from; back > position_;) {
            const long long start =
                std::max(position_, back - static_cast<long long>(chunk_look_back()));
            const RawRead raw =
                read_raw(file_, stage_, static_cast<std::size_t>(back - start), start);
            if (raw.got < static_cast<std::size_t>(back - start)) {
                break; // the line start stays as known: at worst shorter pieces than the reader's
            }
            if (const char* newline = last_newline(stage_, raw.got)) {
                line_start_ = start + (newline - stage_) + 1;
                break;
            }
            back = start;
        }
        const auto piece = static_cast<long long>(piece_chars);
        long long cut = line_start_ + (end_most - line_start_) / piece * piece;
        // A cut between a carriage return and its line feed is none: the carriage return drops
        // out and the piece runs on through the line feed.
        if (cut == end_most && cr_before && newline_after) {
            cut = cut - piece > position_ ? cut - piece : end_most + 1;
        }
        if (cut == end_most + 1) {
            line_start_ = cut;
        }
        return cut;
    }

    const TextFile& file_;
    char* const stage_;
    long long position_ = 0;   // where the next range starts
    long long line_start_ = 0; // where the line through position_ starts
    bool done_ = false;
};

// A worker's stack, no smaller than the system allows.
std::size_t stack_bytes() {
#if defined(PTHREAD_STACK_MIN)
    return std::max<std::size_t>(worker_stack_bytes, PTHREAD_STACK_MIN);
#else
    return worker_stack_bytes;
#endif
}

class WorkerPool {
  public:
    WorkerPool(const TextFile& file, int echo) : file_(file), echo_(echo) {}
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;
    ~WorkerPool() { stop(); }

    // Takes the memory of up to count chunks; returns how many it has. All of a run's memory
    // is taken here, before anything is read, so that a want of it only means fewer chunks.
    std::size_t reserve(std::size_t count) {
        // A cut that must pass a carriage return's line feed takes one byte more.
        const std::size_t text_bytes = chunk_text_capacity() + 1;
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
        pthread_attr_setstacksize(&attributes, stack_bytes());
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
            load_chunk(file_, c);
            evaluate_chunk(c, echo_);
            lock.lock();
            c.done = true;
            lock.unlock();
            chunk_done_.notify_one();
        }
    }

    const TextFile& file_;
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
#if defined(__linux__)
    // The CPUs this process may run on, which taskset or a container may have narrowed.
    cpu_set_t cpus;
    if (sched_getaffinity(0, sizeof cpus, &cpus) == 0) {
        return static_cast<unsigned>(CPU_COUNT(&cpus));
    }
#endif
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
        threads =
            std::min(threads * 10 + static_cast<std::size_t>(*text - '0'), most_chunks_in_flight);
    }
    return threads;
}

unsigned batch_threads(const TextFile& file) {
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
    if (!file.can_read_at()) {
        return ThreadsStatus::not_started;
    }
    const std::unique_ptr<char[]> stage(new (std::nothrow) char[chunk_look_back() + 1]);
    WorkerPool pool(file, echo);
    // Two chunks a worker: one to evaluate, one waiting to be written.
    if (stage == nullptr || pool.reserve(2 * std::size_t{threads}) < 2 ||
        pool.start(threads) == 0) {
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
        const Chunk& chunk = pool.wait(written);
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
    }
    pool.stop();
    return ThreadsStatus::finished;
}

} // namespace tarvek
