// Seeded random coordinate pairs for the benchmarks: the same pairs on every machine.
#pragma once

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

namespace tarvek::bench {

// std::mt19937_64's sequence is fixed by the standard; the distributions are not, so the
// values are taken from the raw output.
class PairSource {
  public:
    explicit PairSource(std::uint64_t seed) : random_(seed) {}

    // One valid pair line, "DDMMSSH DDDMMSSH DDMMSSH DDDMMSSH" and a newline.
    std::string next_line() {
        char line[48];
        const std::string lat1 = coordinate(2, 90, "NS");
        const std::string lon1 = coordinate(3, 180, "EW");
        const std::string lat2 = coordinate(2, 90, "NS");
        const std::string lon2 = coordinate(3, 180, "EW");
        std::snprintf(line, sizeof line, "%s %s %s %s\n", lat1.c_str(), lon1.c_str(), lat2.c_str(),
                      lon2.c_str());
        return line;
    }

  private:
    unsigned below(unsigned n) { return static_cast<unsigned>(random_() % n); }

    std::string coordinate(int degree_digits, unsigned max_degrees, const char* hemispheres) {
        char text[16];
        std::snprintf(text, sizeof text, "%0*u%02u%02u%c", degree_digits, below(max_degrees),
                      below(60), below(60), hemispheres[below(2)]);
        return text;
    }

    std::mt19937_64 random_;
};

} // namespace tarvek::bench
