#include "batch/pair_file.hpp"

#include "batch/parallel_file.hpp"
#include "batch/threads_setting.hpp"
#include "console/console.hpp"
#include "input/text_file.hpp"
#include "line/mixed_batch.hpp"
#include "line/pair_line.hpp"
#include "line/result_line.hpp"
#include "report/printed_line.hpp"
#include "report/process.hpp"
#include "report/report.hpp"

#include <array>
#include <cstddef>
#include <memory>
#include <new>

namespace tarvek {

namespace {

[[noreturn]] void read_error(const char* file_name) {
    err_printf("Error reading file %s\a\n", file_name);
    end_program(1);
}

// Closes the file; a failure ends the program.
void close_file(TextFile& file, const char* file_name) {
    if (!file.close()) {
        err_printf("Couldn't close file %s\a\n", file_name);
        end_program(1);
    }
}

// Every result line is a valid input line: reading the output would never end. Nothing of the
// run reaches a stream that writes to the input file, this message included, so the file
// stays as it was.
[[noreturn]] void refuse_input(unsigned streams, const char* file_name) {
    if ((streams & input_is_stdout) != 0) {
        detach_stdout();
    }
    if ((streams & input_is_stderr) != 0) {
        detach_stderr();
    }
    err_printf("Input file %s is the output file\a\n", file_name);
    end_program(1);
}

// The lines read and not yet printed, and the number of the first.
struct PendingLines {
    MixedBatch mixed;
    unsigned long long first = 0;
};

// Prints the lines of a batch as the loop prints them, with the loop's check for a failed
// write before each. Result lines one after another go out in one commit as long as they fit:
// only a commit writes, so the check could not change between them.
struct PendingOut {
    const PendingLines& pending;
    const char* tail;
    std::size_t tail_size;
    char* start = nullptr; // the result lines not yet committed, from start to end
    char* end = nullptr;

    static void check() {
        if (output_failed()) [[unlikely]] {
            end_program(1);
        }
    }
    void commit() {
        if (start != nullptr) {
            out_commit(end);
            start = nullptr;
        }
    }
    bool result(std::size_t, std::size_t lane) {
        if (start == nullptr ||
            static_cast<std::size_t>(end - start) + result_line_bytes > out_reserve_max) {
            commit();
            check();
            start = out_reserve();
            end = start;
        }
        end = put_batch_result(end, pending.mixed.batch, lane, tail, tail_size);
        return true;
    }
    bool error(std::size_t line, const char* message) {
        commit();
        check();
        print_line_error(pending.first + line, message);
        return true;
    }
    bool echo(std::size_t, const char* text, std::size_t size) {
        commit();
        check();
        out_write(text, size);
        return true;
    }
};

// Evaluates the pending lines and prints them; empties the batch.
void print_pending(PendingLines& pending) {
    MixedBatch& mixed = pending.mixed;
    if (mixed.lines == 0) {
        return;
    }
    evaluate_mixed(mixed);
    char tail[8];
    PendingOut out{pending, tail, result_line_tail(tail)};
    hand_out_lines(mixed, out);
    out.commit();
    clear_mixed(mixed);
}

// Before a read that may wait for a writer: every line read so far shows first.
void print_before_waiting(void* pending) {
    print_pending(*static_cast<PendingLines*>(pending));
    flush_output();
}

// print_pending, then the check the loop makes before it reads the next line.
void print_pending_and_check(PendingLines& pending) {
    print_pending(pending);
    if (output_failed()) {
        end_program(1);
    }
}

} // namespace

void run_pair_file(const char* file_name, char* buffer, std::size_t buffer_size, int echo) {
    // The reader's block is large: keep it off the stack.
    const std::unique_ptr<TextFile> file(new (std::nothrow) TextFile);
    if (file == nullptr) {
        out_of_memory();
    }
    switch (file->open(file_name)) {
    case TextFile::OpenStatus::opened:
        break;
    case TextFile::OpenStatus::cannot_open:
        err_printf("Can't open file %s\a\n", file_name);
        end_program(1);
    case TextFile::OpenStatus::no_memory:
        out_of_memory();
    }
    if (const unsigned streams = file->is_output(); streams != 0) {
        refuse_input(streams, file_name);
    }
    run_open_pair_file(*file, file_name, buffer, buffer_size, echo);
}

void run_open_pair_file(TextFile& file, const char* file_name, char* buffer,
                        std::size_t buffer_size, int echo) {
    print_header();

    if (const unsigned threads = batch_threads(file); threads > 1) {
        switch (run_pair_file_threads(file, echo, threads)) {
        case ThreadsStatus::finished:
            close_file(file, file_name);
            return;
        case ThreadsStatus::read_error:
            read_error(file_name);
        case ThreadsStatus::not_started:
            break;
        }
    }

    // Wide enough never to wrap, so an error past line 65,535 names its own line.
    unsigned long long line_number = 0;
    PrintedLine out{line_number};
    // Lines wait in a batch until the batch is full or the reader may wait for a writer: a
    // pipe or a terminal then shows each result before it waits.
    PendingLines pending;
    file.set_wait_hook(print_before_waiting, &pending);
    for (;;) {
        // Once a write has failed nothing more reaches the output: stop instead of reading on.
        if (output_failed()) {
            end_program(1);
        }
        ++line_number;
        std::size_t length = 0;
        const TextFile::ReadStatus status = file.read_line(buffer, buffer_size, &length);
        if (status != TextFile::ReadStatus::line) {
            print_pending_and_check(pending);
        }
        if (status == TextFile::ReadStatus::end) {
            break;
        }
        if (status == TextFile::ReadStatus::error) {
            read_error(file_name);
        }
        if (!room_for_line(pending.mixed, length)) {
            print_pending_and_check(pending);
        }
        if (pending.mixed.lines == 0) {
            pending.first = line_number;
        }
        int tokens = 0;
        if (take_usual(pending.mixed, buffer, length) ||
            take_other_line(pending.mixed, buffer, length, echo, tokens)) {
            continue;
        }
        evaluate_scanned_line(buffer, tokens, echo, next_lane(pending.mixed), out);
    }
    file.set_wait_hook(nullptr);
    close_file(file, file_name);
}

} // namespace tarvek
