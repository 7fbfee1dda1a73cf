// The fast solution against the extended one on generated pairs of every kind: wherever the
// fast one answers, it must print the same digits (the course the same double); where it
// declines, the program goes the extended way, and each kind's share of those is bounded.
//
//   fast_against_extended PAIRS SEED [THREADS]
//
// Pairs come in chunks seeded from SEED and the chunk's number, so the pairs and the result do
// not depend on THREADS (default: the processor count, at most 16; one where the C++ library
// has no threads). The kinds are those of support/pair_maker.hpp and ties: pairs whose
// distance, in one of the three units, lies within 2e-5 of a tenth from a rounding boundary, on
// meridians and parallels where the distance depends only on the difference of two
// coordinates, so that every placement of that difference sits on the same boundary.
//
// The same pairs go, 64 at a time, through each vector kernel this machine runs
// (vector_solution.hpp): wherever a kernel answers a lane itself, it must print the extended
// solution's digits, and its course must lie within the lane's bound of initial_course's; the
// largest distance as a share of the bound is the audit of the course's certificate
// (course_certificate.hpp), and each kind's share of the lanes a kernel leaves to solve_pair
// is bounded as the fast solution's fallbacks are. The scalar audit takes the same
// certificate on the scalar functions' values, with the course formed the kernels' way.
#include "support/pair_maker.hpp"

#include "coords/coords.hpp"
#include "geo/course_angles.hpp"
#include "geo/course_certificate.hpp"
#include "geo/fast_solution.hpp"
#include "geo/geo.hpp"
#include "geo/point_pair.hpp"
#include "geo/vector_solution.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include <version>

// Threads where the C++ library has them: mingw-w64's default thread model has no std::thread,
// and there every chunk runs on the main thread.
#if defined(__cpp_lib_jthread)
#include <mutex>
#include <thread>
#define TARVEK_TEST_THREADS 1
#else
#define TARVEK_TEST_THREADS 0
#endif

namespace {

using namespace tarvek;
using test_support::max_latitude_seconds;
using test_support::max_longitude_seconds;
using test_support::PairKind;
using test_support::PairMaker;
using test_support::Point;
using test_support::point_text;
using test_support::PointPair;

constexpr int kind_count = test_support::pair_kinds + 1; // the pair maker's kinds and ties
constexpr int tie_kind = test_support::pair_kinds;
constexpr std::uint64_t chunk_pairs = 1 << 16;

// Each kind's name and the largest share of its pairs, in percent, that may go the extended
// way: several times what the margins decline (bench/README.md has the shares of 83 million
// pairs a kind), so that a fast solution declining what it can answer fails as surely as one
// that prints other digits.
struct Kind {
    const char* name;
    double max_fallback_percent;
};

constexpr Kind kinds[kind_count] = {
    {"identical", 0.001},         // the near form leaves one candidate: none of 83 million
    {"antipodes", 0.001},         // likewise
    {"pole", 0.01},               // margins of 2e-6 of a tenth: about 1 pair in 100,000
    {"180th meridian", 0.01},     // likewise
    {"opposite meridians", 0.01}, // likewise
    {"one meridian", 0.01},       // likewise
    {"short hop", 0.001},         // the near form, one or two candidates: none of 83 million
    {"parallel", 0.01},           // margins of 2e-6 of a tenth: about 1 pair in 100,000
    {"special", 0.01},            // likewise
    {"uniform", 0.01},            // likewise
    {"near antipodes", 0.001},    // likewise: 4 of 83 million
    {"ties", 10.0},               // within 2e-5 of a half, the margins at most 2e-6 of it
};

// The largest share of each kind's lanes, in percent, that a vector kernel may leave to
// solve_pair: about 1.5 times the shares of 3 million pairs, where the course's certificate
// cannot decide next to a pole (a course within its bound of north) and the distance's
// margins decline as the fast solution's do.
constexpr double kernel_max_fallback_percent[kind_count] = {
    0.01, // identical: none
    0.01, // antipodes: none
    0.06, // pole: 0.04%, courses within their bound of due north towards a pole
    0.01, // 180th meridian
    0.01, // opposite meridians
    0.01, // one meridian
    0.01, // short hop
    0.01, // parallel
    3.5,  // special: 2.5%, the round values whose course lies within its bound of north
    0.01, // uniform
    0.01, // near antipodes: latitudes of equal size and opposite signs certain
    7.0,  // ties: 4.2%, next to a rounding boundary by design
};

// The kernels this build and CPU run besides the scalar one, which is solve_pair itself.
std::vector<VectorKernel> vector_kernels() {
    std::vector<VectorKernel> kernels;
    for (int k = 1; k < vector_kernel_count; ++k) {
        if (vector_kernel_runs(static_cast<VectorKernel>(k))) {
            kernels.push_back(static_cast<VectorKernel>(k));
        }
    }
    return kernels;
}

// A difference of coordinates whose distance sits on a rounding boundary: along a meridian
// (parallel_seconds < 0) or along the parallel of that latitude.
struct Tie {
    int parallel_seconds;
    int difference_seconds;
};

double arc_radians(int seconds) {
    return seconds / 3600.0 / degrees_per_radian;
}

// How far ten times each printed unit of the distance lies from a half, the nearest of the three.
long double nearest_half(long double miles) {
    long double nearest = 1;
    for (const long double value : {miles, miles * nautical_miles_per_mile,
                                    miles / static_cast<long double>(miles_per_kilometre)}) {
        const long double tenths = value * 10;
        nearest = std::min(nearest, std::fabs(tenths - std::floor(tenths) - 0.5L));
    }
    return nearest;
}

std::vector<Tie> find_ties() {
    constexpr long double near_boundary = 2e-5L;
    std::vector<Tie> ties;
    for (int k = 1; k <= 2 * max_latitude_seconds; ++k) {
        if (nearest_half(arc_radians(k) * static_cast<long double>(earth_radius_miles)) <
            near_boundary) {
            ties.push_back({-1, k});
        }
    }
    for (const int parallel :
         {0, 10 * 3600, 37 * 3600 + 30 * 60, 60 * 3600, 80 * 3600 + 17, 89 * 3600 + 59 * 60}) {
        const long double cos_lat = std::cos(static_cast<long double>(arc_radians(parallel)));
        for (int k = 1; k <= max_longitude_seconds; ++k) {
            const long double half = static_cast<long double>(arc_radians(k)) / 2;
            const long double angle = 2 * std::asin(cos_lat * std::sin(half));
            if (nearest_half(angle * static_cast<long double>(earth_radius_miles)) <
                near_boundary) {
                ties.push_back({parallel, k});
            }
        }
    }
    return ties;
}

// A signed angle in arc-seconds as a point's coordinate; zero goes either way.
void set_lat(Point& p, int seconds, PairMaker& maker) {
    p.lat = std::abs(seconds);
    p.south = seconds < 0 || (seconds == 0 && maker.chance(500));
}

void set_lon(Point& p, int seconds, PairMaker& maker) {
    if (seconds > max_longitude_seconds) {
        seconds -= 2 * max_longitude_seconds;
    }
    p.lon = std::abs(seconds);
    p.west = seconds < 0 || (seconds == 0 && maker.chance(500));
}

PointPair tie_pair(const Tie& tie, PairMaker& maker) {
    Point a = maker.random_point();
    Point b = a;
    const int k = tie.difference_seconds;
    if (tie.parallel_seconds < 0) {
        const int lat = maker.below(2 * max_latitude_seconds - k + 1) - max_latitude_seconds + k;
        set_lat(a, lat, maker);
        set_lat(b, lat - k, maker);
    } else {
        const int lat = maker.chance(500) ? -tie.parallel_seconds : tie.parallel_seconds;
        set_lat(a, lat, maker);
        b.lat = a.lat;
        b.south = a.south;
        const int lon = maker.below(2 * max_longitude_seconds + 1) - max_longitude_seconds;
        set_lon(a, lon, maker);
        set_lon(b, lon + k, maker);
    }
    if (maker.chance(500)) {
        std::swap(a, b);
    }
    return {a, b};
}

// What the coordinate reading makes of a point's canonical spelling (every spelling of an angle
// reads as the same double).
double radians(int seconds, bool negative) {
    return signed_radians(decimal_degrees(seconds / 3600, seconds / 60 % 60, seconds % 60),
                          negative);
}

// The same printed field: tenths rounded from the exact value, ties to even, and the sign.
bool same_field(double a, double b) {
    return std::signbit(a) == std::signbit(b) &&
           std::nearbyint(static_cast<long double>(a) * 10) ==
               std::nearbyint(static_cast<long double>(b) * 10);
}

// What one vector kernel did with the lanes of each kind.
struct KernelCounts {
    std::array<std::uint64_t, kind_count> lanes{};
    std::array<std::uint64_t, kind_count> fallbacks{};
    std::array<std::uint64_t, kind_count> failures{};
    std::array<double, kind_count> largest_share{}; // of the course's bound

    void add(const KernelCounts& other) {
        for (int k = 0; k < kind_count; ++k) {
            lanes[k] += other.lanes[k];
            fallbacks[k] += other.fallbacks[k];
            failures[k] += other.failures[k];
            largest_share[k] = std::max(largest_share[k], other.largest_share[k]);
        }
    }
};

struct Counts {
    std::array<std::uint64_t, kind_count> pairs{};
    std::array<std::uint64_t, kind_count> fallbacks{};
    std::array<std::uint64_t, kind_count> failures{};
    std::array<KernelCounts, vector_kernel_count> kernels{};
    std::vector<std::string> examples;

    void add(const Counts& other) {
        for (int k = 0; k < kind_count; ++k) {
            pairs[k] += other.pairs[k];
            fallbacks[k] += other.fallbacks[k];
            failures[k] += other.failures[k];
        }
        for (int k = 0; k < vector_kernel_count; ++k) {
            kernels[k].add(other.kernels[k]);
        }
        for (const std::string& e : other.examples) {
            if (examples.size() < 20) {
                examples.push_back(e);
            }
        }
    }
};

// The pairs of one batch, with their kinds and extended solutions, for the kernels.
struct Lanes {
    PairBatch batch;
    std::array<int, batch_pairs> kinds{};
    std::array<PairResult, batch_pairs> extended{};
    std::array<PointPair, batch_pairs> points{};
};

void check_kernels(Lanes& lanes, const std::vector<VectorKernel>& kernels, Counts& counts) {
    for (const VectorKernel kernel : kernels) {
        PairBatch batch = lanes.batch;
        solve_batch(kernel, batch);
        KernelCounts& mine = counts.kernels[static_cast<int>(kernel)];
        for (std::size_t i = 0; i < batch.count; ++i) {
            const int kind = lanes.kinds[i];
            ++mine.lanes[kind];
            if (!batch.certified[i]) {
                ++mine.fallbacks[kind];
                continue;
            }
            const PairResult& got = batch.results[i];
            const PairResult& want = lanes.extended[i];
            // On the special meridians the course is initial_course's exactly, its bound 0.
            const double difference = std::fabs(got.course - want.course);
            const double share = difference == 0 ? 0.0 : difference / batch.course_error[i];
            mine.largest_share[kind] = std::max(mine.largest_share[kind], share);
            if (batch.solved[i] == Solved::fast && share <= 1.0 &&
                same_field(got.course, want.course) && same_field(got.miles, want.miles) &&
                same_field(got.nautical_miles, want.nautical_miles) &&
                same_field(got.kilometres, want.kilometres)) {
                continue;
            }
            ++mine.failures[kind];
            if (counts.examples.size() < 20) {
                char line[300];
                std::snprintf(line, sizeof line,
                              "%s %s (%s, %s kernel): %.17g %.17g %.17g %.17g (bound %.3g), "
                              "extended %.17g %.17g %.17g %.17g",
                              point_text(lanes.points[i].first).c_str(),
                              point_text(lanes.points[i].second).c_str(), kinds[kind].name,
                              vector_kernel_name(kernel), got.miles, got.nautical_miles,
                              got.kilometres, got.course, batch.course_error[i], want.miles,
                              want.nautical_miles, want.kilometres, want.course);
                counts.examples.push_back(line);
            }
        }
    }
    lanes.batch.count = 0;
}

// The scalar audit: the certificate on initial_course's own function values, with the course
// formed as the kernels form it but with the scalar atan. Where it is certain, that course must
// lie within its bound of initial_course's and print its tenth. The special meridians need no
// certificate.
void audit_scalar_certificate(int kind, double lat1, double lon1, double lat2, double lon2,
                              const PairResult& extended, const PointPair& pair, Counts& counts) {
    const CourseAngles g = course_angles(lat1, lon1, lat2, lon2);
    if (special_meridian_lanes<ScalarMath>(tarvek::PointPair{lat1, lon1, lat2, lon2}, g).special !=
        0) {
        return;
    }
    CourseTerms t{};
    initial_course(lat1, lon1, lat2, lon2, &t);
    const CertifiedCourse<ScalarMath> c = certified_course<ScalarMath>(
        t.tan_h, t.sin_s, t.cos_s, t.sin_d, t.cos_d, g.d == 0.0, g.west);
    KernelCounts& mine = counts.kernels[static_cast<int>(VectorKernel::scalar)];
    ++mine.lanes[kind];
    if (c.certain == 0) {
        ++mine.fallbacks[kind];
        return;
    }
    const double difference = std::fabs(c.course - extended.course);
    const double share = difference == 0 ? 0.0 : difference / c.error;
    mine.largest_share[kind] = std::max(mine.largest_share[kind], share);
    if (share <= 1.0 && same_field(c.course, extended.course)) {
        return;
    }
    ++mine.failures[kind];
    if (counts.examples.size() < 20) {
        char line[300];
        std::snprintf(line, sizeof line,
                      "%s %s (%s, the scalar audit): course %.17g (bound %.3g), initial_course "
                      "%.17g",
                      point_text(pair.first).c_str(), point_text(pair.second).c_str(),
                      kinds[kind].name, c.course, c.error, extended.course);
        counts.examples.push_back(line);
    }
}

void check_pair(int kind, const PointPair& pair, Counts& counts, Lanes& lanes) {
    const Point& a = pair.first;
    const Point& b = pair.second;
    const double lat1 = radians(a.lat, a.south);
    const double lon1 = radians(a.lon, a.west);
    const double lat2 = radians(b.lat, b.south);
    const double lon2 = radians(b.lon, b.west);
    ++counts.pairs[kind];
    PairResult fast{};
    PairResult extended{};
    const bool answered = solve_fast(lat1, lon1, lat2, lon2, fast);
    const int status = solve_extended(lat1, lon1, lat2, lon2, extended);
    if (status == 1) {
        audit_scalar_certificate(kind, lat1, lon1, lat2, lon2, extended, pair, counts);
        const std::size_t i = lanes.batch.count++;
        lanes.batch.lat1[i] = lat1;
        lanes.batch.lon1[i] = lon1;
        lanes.batch.lat2[i] = lat2;
        lanes.batch.lon2[i] = lon2;
        lanes.kinds[i] = kind;
        lanes.extended[i] = extended;
        lanes.points[i] = pair;
    }
    if (!answered) {
        ++counts.fallbacks[kind];
        return;
    }
    // Identical points and antipodes: the very double of the extended sum.
    const bool exact = kind == static_cast<int>(PairKind::identical) ||
                       kind == static_cast<int>(PairKind::antipodes);
    if (status == 1 && std::memcmp(&fast.course, &extended.course, sizeof(double)) == 0 &&
        same_field(fast.miles, extended.miles) &&
        same_field(fast.nautical_miles, extended.nautical_miles) &&
        same_field(fast.kilometres, extended.kilometres) &&
        (!exact || std::memcmp(&fast.miles, &extended.miles, sizeof(double)) == 0)) {
        return;
    }
    ++counts.failures[kind];
    if (counts.examples.size() < 20) {
        char line[300];
        std::snprintf(line, sizeof line,
                      "%s %s (%s): fast %.17g %.17g %.17g %.17g, extended %.17g %.17g %.17g "
                      "%.17g (status %d)",
                      point_text(a).c_str(), point_text(b).c_str(), kinds[kind].name, fast.miles,
                      fast.nautical_miles, fast.kilometres, fast.course, extended.miles,
                      extended.nautical_miles, extended.kilometres, extended.course, status);
        counts.examples.push_back(line);
    }
}

void check_chunk(std::uint64_t seed, std::uint64_t chunk, std::uint64_t pairs,
                 const std::vector<Tie>& ties, Counts& counts) {
    PairMaker maker(seed * 0x9E3779B97F4A7C15 + chunk);
    const std::vector<VectorKernel> kernels = vector_kernels();
    const auto lanes = std::make_unique<Lanes>();
    for (std::uint64_t i = 0; i < pairs; ++i) {
        const int kind = maker.below(kind_count);
        if (kind == tie_kind) {
            const Tie& tie =
                ties[static_cast<std::size_t>(maker.below(static_cast<int>(ties.size())))];
            check_pair(kind, tie_pair(tie, maker), counts, *lanes);
        } else {
            check_pair(kind, maker.pair_of(static_cast<PairKind>(kind)), counts, *lanes);
        }
        if (lanes->batch.count == batch_pairs) {
            check_kernels(*lanes, kernels, counts);
        }
    }
    check_kernels(*lanes, kernels, counts);
}

// Checks total pairs in chunks, on up to threads threads.
Counts check_chunks(std::uint64_t seed, std::uint64_t total, const std::vector<Tie>& ties,
                    unsigned threads) {
    const std::uint64_t chunks = (total + chunk_pairs - 1) / chunk_pairs;
    std::atomic<std::uint64_t> next{0};
    const auto check_next_chunks = [&](Counts& mine) {
        for (std::uint64_t chunk; (chunk = next++) < chunks;) {
            const std::uint64_t pairs = std::min(chunk_pairs, total - chunk * chunk_pairs);
            check_chunk(seed, chunk, pairs, ties, mine);
        }
    };
    Counts counts;
#if TARVEK_TEST_THREADS
    std::mutex merge;
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            Counts mine;
            check_next_chunks(mine);
            const std::lock_guard<std::mutex> lock(merge);
            counts.add(mine);
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
#else
    (void)threads;
    check_next_chunks(counts);
#endif
    return counts;
}

unsigned default_threads() {
#if TARVEK_TEST_THREADS
    return std::min(16u, std::thread::hardware_concurrency());
#else
    return 1;
#endif
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: fast_against_extended PAIRS SEED [THREADS]\n");
        return 2;
    }
    const std::uint64_t total = std::strtoull(argv[1], nullptr, 10);
    const std::uint64_t seed = std::strtoull(argv[2], nullptr, 10);
    unsigned threads =
        argc == 4 ? static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)) : default_threads();
    threads = TARVEK_TEST_THREADS ? std::max(1u, threads) : 1;

    const std::vector<Tie> ties = find_ties();
    const Counts counts = check_chunks(seed, total, ties, threads);

    std::printf("%-20s %12s %12s %9s %9s\n", "kind", "pairs", "fallbacks", "share", "failures");
    std::uint64_t pairs = 0, fallbacks = 0, failures = 0;
    for (int k = 0; k < kind_count; ++k) {
        std::printf("%-20s %12llu %12llu %8.4f%% %9llu\n", kinds[k].name,
                    static_cast<unsigned long long>(counts.pairs[k]),
                    static_cast<unsigned long long>(counts.fallbacks[k]),
                    counts.pairs[k] ? 100.0 * counts.fallbacks[k] / counts.pairs[k] : 0.0,
                    static_cast<unsigned long long>(counts.failures[k]));
        pairs += counts.pairs[k];
        fallbacks += counts.fallbacks[k];
        failures += counts.failures[k];
    }
    std::printf("%-20s %12llu %12llu %8.4f%% %9llu\n", "all",
                static_cast<unsigned long long>(pairs), static_cast<unsigned long long>(fallbacks),
                pairs ? 100.0 * fallbacks / pairs : 0.0, static_cast<unsigned long long>(failures));
    std::printf("%zu tie differences; seed %llu, %u threads\n", ties.size(),
                static_cast<unsigned long long>(seed), threads);
    bool declined_too_often = false;
    for (int k = 1; k < vector_kernel_count; ++k) {
        if (!vector_kernel_runs(static_cast<VectorKernel>(k))) {
            std::printf("\nthe %s kernel does not run here: not compared\n",
                        vector_kernel_name(static_cast<VectorKernel>(k)));
        }
    }
    std::vector<VectorKernel> audited = vector_kernels();
    audited.insert(audited.begin(), VectorKernel::scalar);
    for (const VectorKernel kernel : audited) {
        const KernelCounts& mine = counts.kernels[static_cast<int>(kernel)];
        std::printf("\n%s\n%-20s %12s %12s %9s %9s %14s\n",
                    kernel == VectorKernel::scalar
                        ? "the scalar audit (the certificate on the scalar functions)"
                        : (std::string(vector_kernel_name(kernel)) + " kernel").c_str(),
                    "kind", "lanes", "fallbacks", "share", "failures", "course / bound");
        for (int k = 0; k < kind_count; ++k) {
            const double percent = mine.lanes[k] ? 100.0 * mine.fallbacks[k] / mine.lanes[k] : 0.0;
            std::printf("%-20s %12llu %12llu %8.4f%% %9llu %13.4f%%\n", kinds[k].name,
                        static_cast<unsigned long long>(mine.lanes[k]),
                        static_cast<unsigned long long>(mine.fallbacks[k]), percent,
                        static_cast<unsigned long long>(mine.failures[k]),
                        100.0 * mine.largest_share[k]);
            failures += mine.failures[k];
            if (percent > kernel_max_fallback_percent[k]) {
                std::printf("FAILED %s kernel, %s: %.4f%% of the lanes went to solve_pair, more "
                            "than %g%%\n",
                            vector_kernel_name(kernel), kinds[k].name, percent,
                            kernel_max_fallback_percent[k]);
                declined_too_often = true;
            }
        }
    }
    for (const std::string& e : counts.examples) {
        std::printf("FAILED %s\n", e.c_str());
    }
    for (int k = 0; k < kind_count; ++k) {
        const double percent =
            counts.pairs[k] ? 100.0 * counts.fallbacks[k] / counts.pairs[k] : 0.0;
        if (percent > kinds[k].max_fallback_percent) {
            std::printf("FAILED %s: %.4f%% of the pairs went the extended way, more than %g%%\n",
                        kinds[k].name, percent, kinds[k].max_fallback_percent);
            declined_too_often = true;
        }
    }
    return failures == 0 && !declined_too_often ? 0 : 1;
}
