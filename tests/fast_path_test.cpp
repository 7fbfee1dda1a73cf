// Runs the program and its straightforward stdio build (getc, sscanf, printf) on two large
// generated pair files, with and without the echo switch, and compares standard output, standard
// error and exit status byte for byte. The first comes from the platform comparison's generator
// (support/line_maker.hpp): every kind of good and bad line, comments, blank and long lines,
// odd line ends, zero bytes and stray carriage returns, and a Ctrl-Z. The second is mostly
// pairs of every kind of the pair maker in the usual layout, the lines the batches take, with
// bad lines of that layout among them.
//
//   fast_path_test PROGRAM PLAIN_PROGRAM [KERNEL_PROGRAM]
//
// KERNEL_PROGRAM, the program with its vector kernel forced (support/forced_kernel.hpp), runs
// too with each kernel this machine runs, on the one-thread loop (support/forced_writer.hpp) and
// on four threads.
#include "support/forced_kernel.hpp"
#include "support/line_maker.hpp"
#include "support/pair_maker.hpp"
#include "support/process.hpp"
#include "support/shown_bytes.hpp"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

struct Run {
    int status = -1;
    std::string out;
    std::string err;
};

using Environment = std::vector<std::pair<std::string, std::string>>;

Run run(const std::string& program, const std::filesystem::path& dir,
        const std::vector<std::string>& args, const Environment& env = {}) {
    const auto out_path = dir / "stdout";
    const auto err_path = dir / "stderr";
    test_support::Spawn spawn;
    spawn.argv = {program};
    spawn.argv.insert(spawn.argv.end(), args.begin(), args.end());
    spawn.dir = dir.string();
    spawn.env = env;
    spawn.out = test_support::open_for_writing(out_path.string());
    spawn.err = test_support::open_for_writing(err_path.string());
    const pid_t pid = test_support::spawn(spawn);
    close(spawn.out);
    close(spawn.err);
    Run result;
    result.status = test_support::wait_for(pid);
    result.out = test_support::read_file(out_path);
    result.err = test_support::read_file(err_path);
    return result;
}

bool same(const char* what, const std::string& fast, const std::string& plain) {
    if (fast == plain) {
        return true;
    }
    using test_support::escaped;
    const std::size_t at = test_support::first_difference(fast, plain);
    const std::size_t from = at < 80 ? 0 : at - 80;
    std::cout << "FAILED " << what << ": " << fast.size() << " bytes, the stdio build "
              << plain.size() << "; first difference at byte " << at << "\n  fast:  \""
              << escaped(fast, from, 160) << "\"\n  stdio: \"" << escaped(plain, from, 160)
              << "\"\n";
    return false;
}

// Pairs of every kind in the usual layout, most lines of a run of them; now and then a bad line
// of that layout (out of bounds, a wrong hemisphere, a letter for a digit), a lower-case
// hemisphere, a comment of that layout or a blank line; CR LF line ends in part.
std::string usual_lines(long lines) {
    test_support::PairMaker pairs(24);
    std::string text;
    for (long n = 0; n < lines; ++n) {
        std::string line = test_support::pair_text(pairs.mixed_pair());
        switch (pairs.below(200)) {
        case 0:
            line[0] = '9';
            line[1] = '5';
            break;
        case 1:
            line[6] = 'E';
            break;
        case 2:
            line[10] = 'O';
            break;
        case 3:
            line[6] = static_cast<char>(line[6] + ('a' - 'A'));
            line[32] = static_cast<char>(line[32] + ('a' - 'A'));
            break;
        case 4:
            line[0] = ':';
            break;
        case 5:
            line.clear();
            break;
        default:
            break;
        }
        text += line;
        text += n < lines / 2 ? "\n" : "\r\n";
    }
    return text;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::cerr << "usage: fast_path_test PROGRAM PLAIN_PROGRAM [KERNEL_PROGRAM]\n";
        return 2;
    }
    const std::string fast = std::filesystem::absolute(argv[1]).string();
    const std::string plain = std::filesystem::absolute(argv[2]).string();
    // Two copies of one build would agree whatever either path does.
    if (test_support::read_file(fast) == test_support::read_file(plain)) {
        std::cerr << "fast_path_test: " << fast << " and " << plain
                  << " are the same build; nothing would be compared\n";
        return 2;
    }
    const auto dir =
        std::filesystem::temp_directory_path() / ("tarvek-fast-path-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "pairs.txt", std::ios::binary) << test_support::LineMaker(6).file(150000);
    std::ofstream(dir / "usual.txt", std::ios::binary) << usual_lines(200000);

    // The programs compared with the stdio build: the program, and each kernel.
    struct Program {
        std::string name;
        std::string path;
        Environment env;
    };
    std::vector<Program> programs{{"the program", fast, {}}};
    if (argc == 4) {
        const std::string forced = std::filesystem::absolute(argv[3]).string();
        for (int k = 0; k < tarvek::vector_kernel_count; ++k) {
            const std::string kernel =
                tarvek::vector_kernel_name(static_cast<tarvek::VectorKernel>(k));
            programs.push_back({"the " + kernel + " kernel on the one-thread loop",
                                forced,
                                {{"TARVEK_TEST_KERNEL", kernel},
                                 {"TARVEK_THREADS", "1"},
                                 {"TARVEK_TEST_WRITER", "off"}}});
            programs.push_back({"the " + kernel + " kernel on four threads",
                                forced,
                                {{"TARVEK_TEST_KERNEL", kernel}, {"TARVEK_THREADS", "4"}}});
        }
    }
    bool ok = true;
    for (const char* file : {"pairs.txt", "usual.txt"}) {
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{file}, std::vector<std::string>{file, "/C"}}) {
            const Run b = run(plain, dir, args);
            const std::string name =
                std::string(file) + (args.size() == 1 ? " without echo" : " with echo");
            for (const Program& program : programs) {
                const Run a = run(program.path, dir, args, program.env);
                const std::string what = program.name + ", " + name;
                if (a.status == test_support::kernel_not_here_status) {
                    std::cout << "skipped " << what << ": not on this machine\n";
                    continue;
                }
                bool same_run = same((what + ", standard output").c_str(), a.out, b.out);
                same_run = same((what + ", standard error").c_str(), a.err, b.err) && same_run;
                if (a.status != b.status) {
                    std::cout << "FAILED " << what << ": status " << a.status
                              << ", the stdio build " << b.status << "\n";
                    same_run = false;
                }
                std::cout << (same_run ? "ok     " : "FAILED ") << what << ": " << a.out.size()
                          << " bytes of output, " << a.err.size() << " of errors, status "
                          << a.status << "\n";
                ok = ok && same_run;
            }
        }
    }
    std::filesystem::remove_all(dir);
    return ok ? 0 : 1;
}
