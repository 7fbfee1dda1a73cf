// Each vector kernel this machine runs, on what its lanes alone decide: its own roundings and
// the halves of the eight-lane AVX2 kernel against the scalar ways, and the near forms' lanes,
// which must print the extended solution's distance.
#include "geo/vector_solution.hpp"

#include "geo/fast_solution.hpp"
#include "geo/geo.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace tarvek {
namespace {

std::vector<VectorKernel> running_kernels() {
    std::vector<VectorKernel> kernels;
    for (int k = 1; k < vector_kernel_count; ++k) {
        if (vector_kernel_runs(static_cast<VectorKernel>(k))) {
            kernels.push_back(static_cast<VectorKernel>(k));
        }
    }
    return kernels;
}

bool same_bits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

// Values on every side of the roundings' edges; 21 of them, so that the last block of eight
// lanes is part full.
const std::vector<double> edge_values = {0.0,
                                         -0.0,
                                         0.5,
                                         -0.5,
                                         1.5,
                                         -2.5,
                                         0.49999999999999994,
                                         1e-300,
                                         -1e-300,
                                         4503599627370495.5,
                                         -4503599627370495.5,
                                         0x1p52 + 1,
                                         1e300,
                                         -7.25,
                                         123456.75,
                                         std::numeric_limits<double>::infinity(),
                                         -std::numeric_limits<double>::infinity(),
                                         std::nan(""),
                                         2.0,
                                         0x1p-1074,
                                         -3.999999999999999};

// The roundings a kernel makes in its own instructions (trunc, ceil, floor, sqrt, the
// at_least_zero of the near candidates): exactly the scalar ones, lane by lane.
TEST(VectorKernels, RoundingsAreTheScalarOnes) {
    for (const VectorKernel kernel : running_kernels()) {
        for (const VectorFunction function :
             {VectorFunction::trunc, VectorFunction::ceil, VectorFunction::floor,
              VectorFunction::sqrt, VectorFunction::at_least_zero}) {
            std::vector<double> want(edge_values.size());
            std::vector<double> got(edge_values.size());
            vector_function(VectorKernel::scalar, function, edge_values.data(), want.data(),
                            edge_values.size());
            vector_function(kernel, function, edge_values.data(), got.data(), edge_values.size());
            for (std::size_t i = 0; i < edge_values.size(); ++i) {
                // fmax(0.0, -0.0) may give either zero; both count as zero.
                const bool zeros =
                    function == VectorFunction::at_least_zero && got[i] == 0.0 && want[i] == 0.0;
                EXPECT_TRUE(zeros || same_bits(got[i], want[i]))
                    << vector_kernel_name(kernel) << " function " << static_cast<int>(function)
                    << " of " << edge_values[i] << ": " << got[i] << ", not " << want[i];
            }
        }
    }
}

// The eight-lane AVX2 kernel takes each half of its vectors through the four-lane functions:
// every lane the AVX2 kernel's value, in its place.
TEST(VectorKernels, EightLanesOfAvx2AreTheFourLanesTwice) {
    if (!vector_kernel_runs(VectorKernel::avx2x8)) {
        GTEST_SKIP() << "no AVX2 here";
    }
    std::vector<double> x(61);
    for (std::size_t i = 0; i < x.size(); ++i) {
        x[i] = -0.99 + 0.033 * static_cast<double>(i);
    }
    for (const VectorFunction function :
         {VectorFunction::sin, VectorFunction::cos, VectorFunction::tan, VectorFunction::atan,
          VectorFunction::acos}) {
        std::vector<double> four(x.size());
        std::vector<double> eight(x.size());
        vector_function(VectorKernel::avx2, function, x.data(), four.data(), x.size());
        vector_function(VectorKernel::avx2x8, function, x.data(), eight.data(), x.size());
        for (std::size_t i = 0; i < x.size(); ++i) {
            EXPECT_TRUE(same_bits(eight[i], four[i]))
                << "function " << static_cast<int>(function) << " lane " << i;
        }
    }
}

// The same printed field: tenths rounded from the exact value, ties to even, and the sign.
bool same_field(double a, double b) {
    return std::signbit(a) == std::signbit(b) &&
           std::nearbyint(static_cast<long double>(a) * 10) ==
               std::nearbyint(static_cast<long double>(b) * 10);
}

// Pairs within a few miles of each other or of each other's antipode take the near forms: a
// lane a kernel answers prints the extended solution's fields, whether the kernel's acos of its
// one candidate gave them or the definition's acos of its two, never the kernel's far form.
TEST(VectorKernels, NearLanesPrintTheExtendedFields) {
    std::mt19937_64 random(32);
    std::uniform_real_distribution<double> latitude(-1.5, 1.5);
    std::uniform_real_distribution<double> longitude(-3.1, 3.1);
    std::uniform_real_distribution<double> offset(-2e-4, 2e-4);
    for (const VectorKernel kernel : running_kernels()) {
        std::size_t near_lanes = 0;
        for (int round = 0; round < 200; ++round) {
            PairBatch batch;
            batch.count = batch_pairs - static_cast<std::size_t>(round % 7);
            for (std::size_t i = 0; i < batch.count; ++i) {
                const double lat = latitude(random);
                const double lon = longitude(random);
                const bool antipode = i % 2 == 0;
                // Every fourth pair identical or exactly antipodal: the candidates 1 and -1.
                const double moved = i % 4 < 2 ? 0.0 : 1.0;
                batch.lat1[i] = lat;
                batch.lon1[i] = lon;
                batch.lat2[i] = (antipode ? -lat : lat) + moved * offset(random);
                batch.lon2[i] =
                    (antipode ? (lon > 0 ? lon - pi : lon + pi) : lon) + moved * offset(random);
            }
            solve_batch(kernel, batch);
            for (std::size_t i = 0; i < batch.count; ++i) {
                if (!batch.certified[i]) {
                    continue;
                }
                ++near_lanes;
                PairResult want{};
                ASSERT_NE(solve_extended(batch.lat1[i], batch.lon1[i], batch.lat2[i], batch.lon2[i],
                                         want),
                          0);
                const PairResult& got = batch.results[i];
                EXPECT_TRUE(same_field(got.miles, want.miles) &&
                            same_field(got.nautical_miles, want.nautical_miles) &&
                            same_field(got.kilometres, want.kilometres))
                    << vector_kernel_name(kernel) << " lane " << i << ": " << got.miles
                    << " miles, not " << want.miles;
            }
        }
        EXPECT_GT(near_lanes, 10000U) << vector_kernel_name(kernel);
    }
}

// Along the equator, pairs whose distance crosses 0.05 miles between two neighbouring doubles
// of c, in steps of 1/64 of one: some have two candidates that print differently, which the
// definition's acos must decide (the scalar fast solution declines them), never the kernel's
// acos of one of them.
TEST(VectorKernels, NearLanesOfTwoCandidatesAtAHalf) {
    const double half = 0.05 / earth_radius_miles;
    const double step = 0x1p-59 / half;
    for (const VectorKernel kernel : running_kernels()) {
        std::size_t declined = 0;
        for (int round = 0; round < 64; ++round) {
            PairBatch batch;
            batch.count = batch_pairs;
            for (std::size_t i = 0; i < batch.count; ++i) {
                const auto at = static_cast<double>(round * 64 + static_cast<int>(i) - 2048);
                batch.lat1[i] = 0.0;
                batch.lon1[i] = 0.0;
                batch.lat2[i] = 0.0;
                batch.lon2[i] = half + at * step;
            }
            solve_batch(kernel, batch);
            for (std::size_t i = 0; i < batch.count; ++i) {
                PairResult want{};
                ASSERT_NE(solve_extended(0.0, 0.0, 0.0, batch.lon2[i], want), 0);
                PairResult fast{};
                declined += solve_fast(0.0, 0.0, 0.0, batch.lon2[i], fast) ? 0 : 1;
                EXPECT_TRUE(same_field(batch.results[i].miles, want.miles))
                    << vector_kernel_name(kernel) << " at " << batch.lon2[i] << ": "
                    << batch.results[i].miles << " miles, not " << want.miles;
            }
        }
        EXPECT_GT(declined, 0U) << vector_kernel_name(kernel);
    }
}

} // namespace
} // namespace tarvek
