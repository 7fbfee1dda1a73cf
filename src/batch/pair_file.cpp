#include "batch/pair_file.hpp"

#include "batch/parallel_file.hpp"
#include "batch/threads_setting.hpp"
#include "console/console.hpp"
#include "input/text_file.hpp"
#include "line/line_driver.hpp"
#include "report/printed_line.hpp"
#include "report/process.hpp"
#include "report/report.hpp"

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

using ConsoleDriver = LineDriver<PrintedLine>;

// The pieces are scanned where they lie in the reader's block, the last in the slack behind it.
static_assert(scan_buffer_bytes <= piece_slack_bytes);
// A usual line is one piece, and so is a line of scanned_piece_bytes through its newline.
static_assert(usual_line_bytes == usual_piece_chars && usual_line_bytes <= piece_chars);
static_assert(scanned_piece_bytes <= piece_chars);

// Before a read that may wait for a writer: every line read so far shows first.
void print_before_waiting(void* driver) {
    if (!static_cast<ConsoleDriver*>(driver)->hand_out()) {
        end_program(1);
    }
    flush_output();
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

    if (const unsigned workers = batch_threads(file); workers > 0) {
        switch (run_pair_file_threads(file, echo, workers)) {
        case ThreadsStatus::finished:
            close_file(file, file_name);
            return;
        case ThreadsStatus::read_error:
            read_error(file_name);
        case ThreadsStatus::not_started:
            break;
        }
    }

    // Lines wait in a batch until the batch is full or the reader may wait for a writer: a
    // pipe or a terminal then shows each result before it waits.
    PrintedLine out;
    ConsoleDriver driver(out, echo);
    file.set_wait_hook(print_before_waiting, &driver);
    for (;;) {
        // Once a write has failed nothing more reaches the output: stop instead of reading on.
        if (output_failed()) {
            end_program(1);
        }
        // A run of usual lines goes straight from the reader's block into the batch's lanes:
        // a usual line tells that more may follow.
        if (driver.after_usual()) {
            const char* in_place = nullptr;
            const std::size_t have = file.bytes_in_place(in_place);
            file.pass_pieces(driver.take_usual_run(in_place, have));
        } else if (driver.after_scanned()) {
            // So does a pair of another layout, each taken as it lies in the block, its
            // carriage return untranslated: a blank to the scan, as its newline is.
            const char* in_place = nullptr;
            const std::size_t have = file.bytes_in_place(in_place);
            file.pass_pieces(driver.take_scanned_run(in_place, have));
        }
        std::size_t length = 0;
        const char* piece = buffer;
        const TextFile::ReadStatus status =
            file.read_piece_in_place(buffer, buffer_size, piece, length);
        if (status != TextFile::ReadStatus::line) {
            if (!driver.finish()) {
                end_program(1);
            }
            if (status == TextFile::ReadStatus::error) {
                read_error(file_name);
            }
            break;
        }
        if (!driver.take(piece, length)) {
            end_program(1);
        }
    }
    file.set_wait_hook(nullptr);
    close_file(file, file_name);
}

} // namespace tarvek
