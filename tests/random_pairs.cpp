// Writes a seeded random pair file (support/line_maker.hpp) to standard output, for comparing
// the output of builds on different compilers and platforms and of the threaded batch mode:
//
//   random_pairs SEED LINES
#include "support/line_maker.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: random_pairs SEED LINES\n");
        return 2;
    }
    test_support::LineMaker maker(std::strtoull(argv[1], nullptr, 10));
    maker.write_file(std::strtol(argv[2], nullptr, 10), [](const std::string& piece) {
        std::fwrite(piece.data(), 1, piece.size(), stdout);
    });
    return std::fflush(stdout) == 0 && std::ferror(stdout) == 0 ? 0 : 1;
}
