// Runs the program and its straightforward stdio build (getc, sscanf, printf) on one large
// generated pair file, with and without the echo switch, and compares standard output, standard
// error and exit status byte for byte. The file comes from the platform comparison's generator
// (support/line_maker.hpp): every kind of good and bad line, comments, blank and long lines,
// odd line ends, zero bytes and stray carriage returns, and a Ctrl-Z.
#include "support/line_maker.hpp"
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

Run run(const std::string& program, const std::filesystem::path& dir,
        const std::vector<std::string>& args) {
    const auto out_path = dir / "stdout";
    const auto err_path = dir / "stderr";
    test_support::Spawn spawn;
    spawn.argv = {program};
    spawn.argv.insert(spawn.argv.end(), args.begin(), args.end());
    spawn.dir = dir.string();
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

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: fast_path_test PROGRAM PLAIN_PROGRAM\n";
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
    {
        std::ofstream(dir / "pairs.txt", std::ios::binary)
            << test_support::LineMaker(6).file(150000);
    }
    bool ok = true;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"pairs.txt"}, std::vector<std::string>{"pairs.txt", "/C"}}) {
        const Run a = run(fast, dir, args);
        const Run b = run(plain, dir, args);
        const std::string name = args.size() == 1 ? "without echo" : "with echo";
        ok = same((name + ", standard output").c_str(), a.out, b.out) && ok;
        ok = same((name + ", standard error").c_str(), a.err, b.err) && ok;
        if (a.status != b.status) {
            std::cout << "FAILED " << name << ": status " << a.status << ", the stdio build "
                      << b.status << "\n";
            ok = false;
        }
        std::cout << (ok ? "ok     " : "FAILED ") << name << ": " << a.out.size()
                  << " bytes of output, " << a.err.size() << " of errors, status " << a.status
                  << "\n";
    }
    std::filesystem::remove_all(dir);
    return ok ? 0 : 1;
}
