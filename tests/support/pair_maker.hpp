// Seeded random valid points and pairs of points, many of them where the solution takes a path
// of its own: identical and antipodal points, poles, the 180-degree meridian, opposite and equal
// meridians, parallels, short hops; and the usual spelling of a point. The points of every
// generated input: the pair files of line_maker.hpp, the fast solution's comparison with the
// extended one, the sweeps and the benchmark's data.
//
// The same seed gives the same points with every compiler: the engine's sequence is fixed by
// the language, and no library distribution is used.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <utility>

namespace test_support {

constexpr int seconds_per_degree = 3600;
constexpr int max_latitude_seconds = 90 * seconds_per_degree;
constexpr int max_longitude_seconds = 180 * seconds_per_degree;

struct Point {
    int lat = 0; // arc-seconds, 0 to 90 degrees
    int lon = 0; // arc-seconds, 0 to 180 degrees
    bool south = false;
    bool west = false;
};

using PointPair = std::pair<Point, Point>;

// The kinds of pair; mixed_pair draws the first ten, as the valid lines of a pair file have them.
enum class PairKind {
    identical,          // sometimes spelled differently by the line maker
    antipodes,          //
    pole,               // a pole at either end or both
    meridian_180,       // the 180-degree meridian, and routes across it
    opposite_meridians, //
    one_meridian,       //
    short_hop,          // a few seconds apart
    one_parallel,       //
    special,            // extreme and round values at both ends
    uniform,            // anywhere: the benchmark's data
    near_antipodes,     // a few seconds from the antipode
};
constexpr int mixed_kinds = 12; // mixed_pair's draw: kinds past special are uniform
constexpr int pair_kinds = 11;

class PairMaker {
  public:
    explicit PairMaker(std::uint64_t seed = 0) : engine_(seed) {}

    void seed(std::uint64_t seed) { engine_.seed(seed); }

    // A number from 0 to n - 1.
    int below(int n) { return static_cast<int>(engine_() % static_cast<std::uint64_t>(n)); }

    bool chance(int per_thousand) { return below(1000) < per_thousand; }

    Point random_point() {
        Point p;
        p.lat = below(max_latitude_seconds + 1);
        p.lon = below(max_longitude_seconds + 1);
        p.south = chance(500);
        p.west = chance(500);
        return p;
    }

    Point special_point() {
        Point p;
        p.lat = special_angle(max_latitude_seconds);
        p.lon = special_angle(max_longitude_seconds);
        p.south = chance(500);
        p.west = chance(500);
        return p;
    }

    // A pair of the given kind.
    PointPair pair_of(PairKind kind) {
        Point a = random_point();
        Point b = random_point();
        shape(kind, a, b);
        return {a, b};
    }

    // A pair of a kind drawn at random, uniform pairs the most common.
    PointPair mixed_pair() {
        Point a = random_point();
        Point b = random_point();
        const int kind = below(mixed_kinds);
        if (kind < static_cast<int>(PairKind::uniform)) {
            shape(static_cast<PairKind>(kind), a, b);
        }
        return {a, b};
    }

  private:
    // The extreme and round values where the special cases of the solution lie.
    int special_angle(int max_seconds) {
        switch (below(6)) {
        case 0:
            return max_seconds;
        case 1:
            return 0;
        case 2:
            return max_seconds - below(60);
        case 3:
            return below(60);
        case 4:
            return below(max_seconds / seconds_per_degree + 1) * seconds_per_degree;
        default:
            return below(max_seconds + 1);
        }
    }

    void antipode_of(const Point& a, Point& b) {
        b = a;
        b.south = !a.south;
        b.lon = max_longitude_seconds - a.lon;
        b.west = !a.west;
    }

    void shape(PairKind kind, Point& a, Point& b) {
        switch (kind) {
        case PairKind::identical:
            b = a;
            break;
        case PairKind::antipodes:
            antipode_of(a, b);
            break;
        case PairKind::pole:
            a.lat = chance(500) ? max_latitude_seconds : a.lat;
            b.lat = max_latitude_seconds;
            break;
        case PairKind::meridian_180:
            a.lon = max_longitude_seconds - below(3 * seconds_per_degree);
            b.lon = max_longitude_seconds - below(3 * seconds_per_degree);
            b.west = !a.west;
            break;
        case PairKind::opposite_meridians:
            b.lon = max_longitude_seconds - a.lon;
            b.west = !a.west;
            if (chance(300)) {
                b.lat = a.lat;
            }
            break;
        case PairKind::one_meridian:
            b.lon = a.lon;
            b.west = a.west;
            break;
        case PairKind::short_hop:
            b = a;
            b.lat = std::min(max_latitude_seconds, a.lat + below(3));
            b.lon = std::min(max_longitude_seconds, a.lon + below(3));
            break;
        case PairKind::one_parallel:
            b.lat = a.lat;
            b.south = a.south;
            break;
        case PairKind::special:
            a = special_point();
            b = special_point();
            break;
        case PairKind::uniform:
            break;
        case PairKind::near_antipodes:
            antipode_of(a, b);
            b.lat = std::min(max_latitude_seconds, b.lat + below(20));
            b.lon = std::min(max_longitude_seconds, b.lon + below(20));
            break;
        }
    }

    std::mt19937_64 engine_;
};

inline char hemisphere_letter(bool latitude, bool negative) {
    return latitude ? (negative ? 'S' : 'N') : (negative ? 'W' : 'E');
}

// A coordinate in its usual spelling: minutes and seconds below 60, an upper-case hemisphere
// letter ("302513N", "0180655W").
inline std::string canonical_text(int seconds, bool latitude, bool negative) {
    char text[48];
    std::snprintf(text, sizeof text, latitude ? "%02d%02d%02d%c" : "%03d%02d%02d%c",
                  seconds / seconds_per_degree, seconds / 60 % 60, seconds % 60,
                  hemisphere_letter(latitude, negative));
    return text;
}

// "DDMMSSH DDDMMSSH" and "DDMMSSH DDDMMSSH DDMMSSH DDDMMSSH" in the usual spelling.
inline std::string point_text(const Point& p) {
    return canonical_text(p.lat, true, p.south) + " " + canonical_text(p.lon, false, p.west);
}

inline std::string pair_text(const PointPair& pair) {
    return point_text(pair.first) + " " + point_text(pair.second);
}

} // namespace test_support
