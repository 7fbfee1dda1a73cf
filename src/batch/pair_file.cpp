#include "batch/pair_file.hpp"

#include "batch/parallel_file.hpp"
#include "batch/threads_setting.hpp"
#include "console/console.hpp"
#include "input/text_file.hpp"
#include "line/batch_lines.hpp"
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

// The usual lines read and not yet printed, with their line numbers.
struct PendingLines {
    LineBatch batch;
    std::array<unsigned long long, batch_pairs> numbers{};
};

// Evaluates the pending lines and prints each as the loop prints a line, with the loop's check
// for a failed write before each; empties the batch. Result lines one after another go out in
// one commit as long as they fit: only a commit writes, so the check could not change between
// them.
void print_pending(PendingLines& pending) {
    LineBatch& batch = pending.batch;
    if (batch.count == 0) {
        return;
    }
    evaluate_batch(batch);
    char tail[8];
    const std::size_t tail_size = result_line_tail(tail);
    std::size_t lane = 0;
    while (lane < batch.count) {
        if (output_failed()) [[unlikely]] {
            end_program(1);
        }
        if (batch.messages[lane] != nullptr) {
            print_line_error(pending.numbers[lane], batch.messages[lane]);
            ++lane;
            continue;
        }
        char* const start = out_reserve();
        char* end = start;
        do {
            end = put_batch_result(end, batch, lane, tail, tail_size);
            ++lane;
        } while (lane < batch.count && batch.messages[lane] == nullptr &&
                 static_cast<std::size_t>(end - start) + result_line_bytes <= out_reserve_max);
        out_commit(end);
    }
    batch.count = 0;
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
    PairReading pair;
    // Usual lines wait in a batch until the batch is full, another line comes, or the reader
    // may wait for a writer: a pipe or a terminal then shows each result before it waits.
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
        if (take_usual_line(pending.batch, buffer, length)) {
            pending.numbers[pending.batch.count - 1] = line_number;
            if (batch_full(pending.batch)) {
                print_pending(pending);
            }
            continue;
        }
        print_pending_and_check(pending);
        evaluate_line(buffer, length, echo, pair, out);
    }
    file.set_wait_hook(nullptr);
    close_file(file, file_name);
}

} // namespace tarvek
