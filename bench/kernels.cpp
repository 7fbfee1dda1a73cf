// The kernels of one line of a pair file, each alone: reading, scanning, evaluating and
// formatting, and the arithmetic that is left when the text work is taken away.
#include "pair_math.hpp"

#include "coords/coords.hpp"
#include "decimal/fixed_decimal.hpp"
#include "geo/geo.hpp"
#include "input/text_file.hpp"
#include "line/evaluate_pair.hpp"
#include "line/line_scan.hpp"
#include "line/result_line.hpp"
#include "support/pair_maker.hpp"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace tarvek;

// Also the wrap point of the benchmark loops: i++ % pool_size walks the pool in order and returns
// to entry 0 after entry 4095, and with a power of two the remainder is a plain bit mask that adds
// almost nothing to the timed work.
constexpr std::size_t pool_size = 4096; // a power of two
constexpr std::uint64_t seed = 2026;

// Uniform valid pairs in their usual spelling, "DDMMSSH DDDMMSSH DDMMSSH DDDMMSSH" and a newline.
std::vector<std::string> pool_lines() {
    // A new maker with the fixed seed on each call, so every benchmark, and every repeated call,
    // works on the same pairs in the same order.
    test_support::PairMaker maker(seed);
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < pool_size; ++i) {
        lines.push_back(test_support::pair_text(maker.pair_of(test_support::PairKind::uniform)) +
                        "\n");
    }
    return lines;
}

struct Texts {
    std::string lat1, lon1, lat2, lon2;
};

// Cuts each line at fixed offsets: latitudes take 7 characters at 0 and 17, longitudes 8 at 8 and
// 25. The single spaces at 7, 16 and 24 and the newline at 33 fall outside the cuts.
std::vector<Texts> pool_texts() {
    std::vector<Texts> texts;
    for (const std::string& line : pool_lines()) {
        texts.push_back(
            {line.substr(0, 7), line.substr(8, 8), line.substr(17, 7), line.substr(25, 8)});
    }
    return texts;
}

// Runs the full evaluation once for each pooled pair, so that the formatting benchmarks print
// realistic numbers without timing the computation. The return value of evaluate_pair can go
// unread because the pool holds valid pairs only.
std::vector<PairResult> pool_results() {
    std::vector<PairResult> results;
    for (const Texts& t : pool_texts()) {
        PairReading pair;
        store_coord_texts(pair.reading.texts, t.lat1.c_str(), t.lon1.c_str(), t.lat2.c_str(),
                          t.lon2.c_str());
        evaluate_pair(pair);
        results.push_back(pair.result);
    }
    return results;
}

void BM_ReadLine(benchmark::State& state) {
    // The process id in the name keeps benchmark processes running at the same time from
    // overwriting or removing each other's file.
    const auto path = std::filesystem::temp_directory_path() /
                      ("tarvek-bench-" + std::to_string(getpid()) + ".txt");
    {
        // The inner scope closes the stream, and so flushes it, before the reader opens the file.
        // 64 rounds of 4096 lines of 34 bytes make about 8.9 MB, so that reopening is rare, once
        // in 262144 lines.
        std::ofstream out(path, std::ios::binary);
        for (int round = 0; round < 64; ++round) {
            for (const std::string& line : pool_lines()) {
                out << line;
            }
        }
    }
    char buffer[160];
    auto file = std::make_unique<TextFile>();
    file->open(path.c_str());
    for (auto _ : state) {
        // At the end of the file a fresh reader starts over with the clock stopped. That iteration
        // times the read that found the end instead of a line.
        if (file->read_line(buffer, sizeof buffer) != TextFile::ReadStatus::line) {
            state.PauseTiming();
            file->close();
            file = std::make_unique<TextFile>();
            file->open(path.c_str());
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(buffer);
    }
    file->close();
    std::filesystem::remove(path);
}
BENCHMARK(BM_ReadLine);

void BM_ScanPairLine(benchmark::State& state) {
    // Each line at the start of a line buffer, as the reader hands it over.
    std::vector<std::array<char, line_buffer_bytes>> buffers;
    std::vector<std::size_t> lengths;
    for (const std::string& line : pool_lines()) {
        buffers.emplace_back();
        // The extra byte copies the terminating NUL. The length stored next counts the newline but
        // not the NUL, 34 for a pooled line.
        std::memcpy(buffers.back().data(), line.c_str(), line.size() + 1);
        lengths.push_back(line.size());
    }
    CoordTexts texts{};
    std::size_t i = 0;
    for (auto _ : state) {
        const std::size_t at = i++ % pool_size;
        benchmark::DoNotOptimize(scan_pair_line(buffers[at].data(), lengths[at], texts));
    }
}
BENCHMARK(BM_ScanPairLine);

// Coordinate reading and the solution: what evaluate_pair does after the scan.
void BM_EvaluatePair(benchmark::State& state) {
    const std::vector<Texts> texts = pool_texts();
    PairReading pair;
    std::size_t i = 0;
    for (auto _ : state) {
        const Texts& t = texts[i++ % pool_size];
        // The texts are stored anew for each pair because evaluate_pair takes its input from them,
        // so this copy is part of the measured time.
        store_coord_texts(pair.reading.texts, t.lat1.c_str(), t.lon1.c_str(), t.lat2.c_str(),
                          t.lon2.c_str());
        benchmark::DoNotOptimize(evaluate_pair(pair));
    }
}
BENCHMARK(BM_EvaluatePair);

// Parses the pool before any timing starts. The digit count tells parse_coord where the minutes
// begin: "302513N" with 2 gives 30, 25, 13 and false for south or west. It checks nothing and
// relies on the pool being valid.
std::vector<bench::ParsedPair> pool_parsed() {
    std::vector<bench::ParsedPair> pairs;
    for (const Texts& t : pool_texts()) {
        pairs.push_back(
            {bench::parse_coord(t.lat1.c_str(), 2), bench::parse_coord(t.lon1.c_str(), 3),
             bench::parse_coord(t.lat2.c_str(), 2), bench::parse_coord(t.lon2.c_str(), 3)});
    }
    return pairs;
}

// The same arithmetic on values read beforehand: the floor of evaluate_pair. The counters are
// the shares of pairs the fast solution answered and declined.
void BM_PairMath(benchmark::State& state) {
    const std::vector<bench::ParsedPair> pairs = pool_parsed();
    std::size_t i = 0;
    std::size_t fallbacks = 0;
    for (auto _ : state) {
        bool fast = false;
        benchmark::DoNotOptimize(bench::pair_math(pairs[i++ % pool_size], fast));
        // pair_math sets fast through its reference on each call, so this must come after it.
        fallbacks += fast ? 0 : 1;
    }
    // kAvgIterations divides by the number of iterations, which i equals after the loop, so the
    // two counters add up to 1: 10 fallbacks in 1000 iterations show as 0.99 and 0.01.
    state.counters["fast"] =
        benchmark::Counter(static_cast<double>(i - fallbacks), benchmark::Counter::kAvgIterations);
    state.counters["fallback"] =
        benchmark::Counter(static_cast<double>(fallbacks), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PairMath);

// Every pair the extended way, as before the fast solution.
void BM_PairMathExtended(benchmark::State& state) {
    const std::vector<bench::ParsedPair> pairs = pool_parsed();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(bench::pair_math_extended(pairs[i++ % pool_size]));
    }
}
BENCHMARK(BM_PairMathExtended);

void BM_FormatResultLine(benchmark::State& state) {
    const std::vector<PairResult> results = pool_results();
    CoordTexts texts{};
    // The coordinate texts stay the same throughout; only the four numbers change from one
    // iteration to the next.
    store_coord_texts(texts, "302513N", "0180655E", "321255N", "0153155E");
    char line[result_line_bytes];
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(format_result_line(line, texts, results[i++ % pool_size]));
        // DoNotOptimize keeps the returned pointer alive; the clobber makes the compiler treat the
        // characters in line as read, so that their stores are not dropped.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FormatResultLine);

// The same line through snprintf, as the program formatted it before.
void BM_SnprintfResultLine(benchmark::State& state) {
    const std::vector<PairResult> results = pool_results();
    char line[result_line_bytes];
    std::size_t i = 0;
    for (auto _ : state) {
        const PairResult& r = results[i++ % pool_size];
        benchmark::DoNotOptimize(std::snprintf(
            line, sizeof line, "%s %s   %s %s  %8.1f  %8.1f  %8.1f     %5.1f\xf8\n", "302513N",
            "0180655E", "321255N", "0153155E", r.miles, r.nautical_miles, r.kilometres, r.course));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SnprintfResultLine);

// What writing a formatted line through stdio costs: one fwrite into a 64 KiB buffer.
void BM_WriteLine(benchmark::State& state) {
    std::FILE* null = std::fopen("/dev/null", "wb");
    // Static, since the stream uses this buffer until fclose and it is large for a stack. setvbuf
    // has to come before the first write.
    static char block[1 << 16];
    std::setvbuf(null, block, _IOFBF, sizeof block);
    const std::vector<PairResult> results = pool_results();
    CoordTexts texts{};
    store_coord_texts(texts, "302513N", "0180655E", "321255N", "0153155E");
    char line[result_line_bytes];
    // format_result_line returns the position just past the text, so the difference is the length.
    // Formatting happens once, outside the loop, which leaves only fwrite and an occasional flush
    // to /dev/null in the timing.
    const auto size = static_cast<std::size_t>(format_result_line(line, texts, results[0]) - line);
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::fwrite(line, 1, size, null));
    }
    std::fclose(null);
}
BENCHMARK(BM_WriteLine);

// Times a single number, the kilometres, where BM_FormatResultLine times the whole line.
void BM_PutFixed1(benchmark::State& state) {
    const std::vector<PairResult> results = pool_results();
    char text[fixed1_max_chars];
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(put_fixed1(text, results[i++ % pool_size].kilometres, 8));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PutFixed1);

} // namespace

BENCHMARK_MAIN();
