// Writes seeded random valid pairs, uniform over the sphere's coordinates and in their usual
// spelling (minutes and seconds below 60): tarvek's input, or the same angles as d-m-s text for
// geod and GeodSolve, or as signed decimal degrees to ten places.
//
//   tarvek_make_pairs COUNT SEED [--dms | --decimal]
#include "support/pair_maker.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// 302513N as 30d25'13"N, which both peers read as the same angle.
std::string dms(const std::string& text, int degree_digits) {
    const auto d = static_cast<std::size_t>(degree_digits);
    return text.substr(0, d) + "d" + text.substr(d, 2) + "'" + text.substr(d + 2, 2) + "\"" +
           text.substr(d + 4, 1);
}

// 302513N as 30.4202777778, 0180655W as -18.1152777778.
std::string decimal(const std::string& text, int degree_digits) {
    const auto d = static_cast<std::size_t>(degree_digits);
    const double degrees = std::stoi(text.substr(0, d)) + std::stoi(text.substr(d, 2)) / 60.0 +
                           std::stoi(text.substr(d + 2, 2)) / 3600.0;
    const char hemisphere = text[d + 4];
    char out[32];
    std::snprintf(out, sizeof out, "%.10f",
                  hemisphere == 'S' || hemisphere == 'W' ? -degrees : degrees);
    return out;
}

} // namespace

int main(int argc, char** argv) {
    const bool as_dms = argc == 4 && std::strcmp(argv[3], "--dms") == 0;
    const bool as_decimal = argc == 4 && std::strcmp(argv[3], "--decimal") == 0;
    if (argc < 3 || argc > 4 || (argc == 4 && !as_dms && !as_decimal)) {
        std::fprintf(stderr, "usage: tarvek_make_pairs COUNT SEED [--dms | --decimal]\n");
        return 2;
    }
    const unsigned long long count = std::strtoull(argv[1], nullptr, 10);
    test_support::PairMaker maker(std::strtoull(argv[2], nullptr, 10));
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    for (unsigned long long i = 0; i < count; ++i) {
        const std::string line =
            test_support::pair_text(maker.pair_of(test_support::PairKind::uniform));
        if (!as_dms && !as_decimal) {
            std::puts(line.c_str());
            continue;
        }
        const auto convert = as_dms ? dms : decimal;
        std::printf("%s %s %s %s\n", convert(line.substr(0, 7), 2).c_str(),
                    convert(line.substr(8, 8), 3).c_str(), convert(line.substr(17, 7), 2).c_str(),
                    convert(line.substr(25, 8), 3).c_str());
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
