// The floor for a file of pairs: evaluate_pair's arithmetic on pre-parsed values, timed alone.
//
//   tarvek_math_loop FILE             prints the seconds of the loop over every pair of FILE,
//                                     the pairs and how many the fast solution declined
//   tarvek_math_loop FILE --extended  the same with every pair the extended way
//   tarvek_math_loop FILE --lines N   prints the first N results as "%.1f" columns instead
#include "pair_math.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
    using tarvek::bench::ParsedPair;
    const bool extended = argc == 3 && std::strcmp(argv[2], "--extended") == 0;
    if (argc != 2 && !extended && !(argc == 4 && std::strcmp(argv[2], "--lines") == 0)) {
        std::fprintf(stderr, "usage: tarvek_math_loop FILE [--extended | --lines N]\n");
        return 2;
    }
    std::FILE* file = std::fopen(argv[1], "r");
    if (file == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    // Reading and parsing stay outside the timed loop.
    std::vector<ParsedPair> pairs;
    char line[256];
    while (std::fgets(line, sizeof line, file) != nullptr) {
        char t[4][16];
        if (std::sscanf(line, "%7s %8s %7s %8s", t[0], t[1], t[2], t[3]) != 4) {
            std::fprintf(stderr, "not a pair: %s", line);
            return 1;
        }
        using tarvek::bench::parse_coord;
        pairs.push_back({parse_coord(t[0], 2), parse_coord(t[1], 3), parse_coord(t[2], 2),
                         parse_coord(t[3], 3)});
    }
    std::fclose(file);

    if (argc == 4) {
        const std::size_t n = std::strtoull(argv[3], nullptr, 10);
        for (std::size_t i = 0; i < n && i < pairs.size(); ++i) {
            bool fast = false;
            const tarvek::PairResult r = tarvek::bench::pair_math(pairs[i], fast);
            std::printf("%.1f %.1f %.1f %.1f\n", r.miles, r.nautical_miles, r.kilometres, r.course);
        }
        return 0;
    }

    const auto start = std::chrono::steady_clock::now();
    double sum = 0.0;
    std::size_t fallbacks = 0;
    for (const ParsedPair& pair : pairs) {
        bool fast = false;
        const tarvek::PairResult r = extended ? tarvek::bench::pair_math_extended(pair)
                                              : tarvek::bench::pair_math(pair, fast);
        fallbacks += fast ? 0 : 1;
        sum += r.miles + r.nautical_miles + r.kilometres + r.course;
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    // The sum keeps the loop from being optimised away.
    std::printf("%.6f %zu pairs, %zu fallbacks (sum %.1f)\n", elapsed.count(), pairs.size(),
                fallbacks, sum);
    return 0;
}
