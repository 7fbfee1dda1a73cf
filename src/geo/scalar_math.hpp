// The kernels' operations on one double: the lanes of the scalar way, so that a computation
// written once for a kernel's vectors runs, and is tested, on doubles too.
#pragma once

#include <cmath>
#include <cstddef>

namespace tarvek {

struct ScalarMath {
    static constexpr std::size_t lanes = 1;
    using doubles = double;
    // 0 or 1: combined with & and |, as a vector's lanes are, without a branch.
    using masks = int;
    static double sin(double x) { return std::sin(x); }
    static double cos(double x) { return std::cos(x); }
    static double tan(double x) { return std::tan(x); }
    static double atan(double x) { return std::atan(x); }
    static double sqrt(double x) { return std::sqrt(x); }
    static double trunc(double x) { return std::trunc(x); }
    static double ceil(double x) { return std::ceil(x); }
    static double floor(double x) { return std::floor(x); }
    static double fabs(double x) { return std::fabs(x); }
    static double at_least_zero(double x) { return std::fmax(0.0, x); }
    static double select(int mask, double a, double b) { return mask != 0 ? a : b; }
};

} // namespace tarvek
