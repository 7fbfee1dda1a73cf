// Each vector kernel this machine runs, on what its lanes alone decide: its own roundings and
// the halves of the eight-lane AVX2 kernel against the scalar ways, and the near forms' lanes,
// whose distances must be the definition's acos of a candidate, never the kernel's far form.
#include "geo/vector_solution.hpp"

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

// Pairs within a few miles of each other or of each other's antipode take the near forms: a
// lane a kernel answers has the miles of the definition's acos at c_ext or at one of its
// neighbours (step 4's candidates), bit for bit. The kernels' own acos, whose last bits differ
// from the definition's, must never give them.
TEST(VectorKernels, NearLanesEndInTheDefinitionsAcos) {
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
                batch.lat1[i] = lat;
                batch.lon1[i] = lon;
                batch.lat2[i] = (antipode ? -lat : lat) + offset(random);
                batch.lon2[i] = (antipode ? (lon > 0 ? lon - pi : lon + pi) : lon) + offset(random);
            }
            solve_batch(kernel, batch);
            for (std::size_t i = 0; i < batch.count; ++i) {
                if (!batch.certified[i]) {
                    continue;
                }
                ++near_lanes;
                const double c =
                    central_cosine(batch.lat1[i], batch.lon1[i], batch.lat2[i], batch.lon2[i]);
                const double miles = batch.results[i].miles;
                EXPECT_TRUE(same_bits(miles, arc_miles(c)) ||
                            same_bits(miles, arc_miles(std::nextafter(c, 2.0))) ||
                            same_bits(miles, arc_miles(std::nextafter(c, -2.0))))
                    << vector_kernel_name(kernel) << " lane " << i << ": " << miles
                    << " miles, c_ext " << c;
            }
        }
        EXPECT_GT(near_lanes, 10000U) << vector_kernel_name(kernel);
    }
}

} // namespace
} // namespace tarvek
