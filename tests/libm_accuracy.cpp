// Measures the double sin, cos, tan, atan and acos of the math library, in ulps, on the
// arguments the fast solution and the course give them: exhaustively on every admitted latitude
// and longitude in the shapes below, and on random pairs (default 200,000); the scalar
// functions as the course calls them (g++ takes a sine and a cosine of one angle from one sincos
// where the C library has it), and the vector functions of each kernel this machine runs
// (vector_solution.hpp).
// The error bounds of the fast solution and of the course's certificate take each to return
// f(x + p)(1 + q) with |p| <= 2^-60 and |q| within 16 ulps (fast_solution.hpp,
// course_certificate.hpp), sin and atan to keep a zero exact, and acos(1) to be +0; acos is
// measured on the near forms' candidates next to 1 and -1 too. The program fails when the
// error beyond what p allows exceeds 16 ulps or a zero moves.
//
// The reference is long double, with the argument reduced by a two-part pi/2 first: the x87
// functions of some runtimes reduce with a 66-bit pi, which near pi/2 and pi is far less
// accurate than the double functions being measured.
//
//   libm_accuracy [RANDOM_PAIRS]
#include "coords/coords.hpp"
#include "geo/course_angles.hpp"
#include "geo/geo.hpp"
#include "geo/vector_solution.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

using namespace tarvek;

constexpr double assumed_ulps = 16;
constexpr double assumed_argument_error = 0x1p-60;

// pi/2 as the double and the double nearest the rest.
constexpr long double half_pi_high = 1.5707963267948966;
constexpr long double half_pi_low = 6.123233995736766e-17;

// x - k pi/2 for the k that leaves at most pi/4 or so, with k.
struct Reduced {
    long double r;
    int quadrant;
};

Reduced reduce(double x) {
    const auto k = static_cast<int>(std::nearbyint(x / 1.5707963267948966));
    const long double r = (static_cast<long double>(x) - k * half_pi_high) - k * half_pi_low;
    return {r, ((k % 4) + 4) % 4};
}

long double exact_sin(double x) {
    const Reduced t = reduce(x);
    const long double s = std::sin(t.r);
    const long double c = std::cos(t.r);
    return t.quadrant == 0 ? s : t.quadrant == 1 ? c : t.quadrant == 2 ? -s : -c;
}

long double exact_cos(double x) {
    const Reduced t = reduce(x);
    const long double s = std::sin(t.r);
    const long double c = std::cos(t.r);
    return t.quadrant == 0 ? c : t.quadrant == 1 ? -s : t.quadrant == 2 ? -c : s;
}

long double exact_acos(double x) {
    return 2 * std::atan2(std::sqrt(1 - static_cast<long double>(x)),
                          std::sqrt(1 + static_cast<long double>(x)));
}
constexpr int max_latitude_seconds = 90 * 3600;
constexpr int max_longitude_seconds = 180 * 3600;

double angle(int seconds) {
    return decimal_degrees(seconds / 3600, seconds / 60 % 60, seconds % 60) / degrees_per_radian;
}

// The largest error seen of one function, in ulps of the double result: plain, and beyond
// what an argument error of assumed_argument_error can make of slope.
struct Worst {
    const char* name;
    double ulps = 0;
    double at = 0;
    double excess_ulps = 0;

    void add(double x, double got, long double exact, long double slope) {
        if (exact == 0) {
            return;
        }
        const double ulp = std::ldexp(1.0, std::ilogb(static_cast<double>(exact)) - 52);
        const long double error = std::fabs(got - exact);
        if (error / ulp > ulps) {
            ulps = static_cast<double>(error / ulp);
            at = x;
        }
        const long double excess = error - assumed_argument_error * std::fabs(slope);
        excess_ulps = std::max(excess_ulps, static_cast<double>(excess / ulp));
    }
};

// The worst error of one kernel's function on its arguments (defined below).
Worst measure(VectorKernel kernel, VectorFunction function, const char* name,
              const std::vector<double>& args);

// The arguments of one function, gathered a few thousand at a time and then given to each
// kernel this machine runs, so that the memory stays small (the browser's build has 16 MiB).
struct Arguments {
    VectorFunction function;
    const char* name;
    std::vector<double> pending{};
    std::array<Worst, vector_kernel_count> worst{};

    void add(double x) {
        pending.push_back(x);
        if (pending.size() == 4096) {
            flush();
        }
    }
    void flush() {
        for (int k = 0; k < vector_kernel_count; ++k) {
            const auto kernel = static_cast<VectorKernel>(k);
            if (!vector_kernel_runs(kernel) || pending.empty()) {
                continue;
            }
            const Worst w = measure(kernel, function, name, pending);
            Worst& all = worst[static_cast<std::size_t>(k)];
            all.name = name;
            if (w.ulps > all.ulps) {
                all.ulps = w.ulps;
                all.at = w.at;
            }
            all.excess_ulps = std::max(all.excess_ulps, w.excess_ulps);
        }
        pending.clear();
    }
};

Arguments sin_args{VectorFunction::sin, "sin"}, cos_args{VectorFunction::cos, "cos"},
    tan_args{VectorFunction::tan, "tan"}, atan_args{VectorFunction::atan, "atan"},
    acos_args{VectorFunction::acos, "acos"};

void sin_cos(double x) {
    sin_args.add(x);
    cos_args.add(x);
}

void tan_of(double h) {
    tan_args.add(h);
}

void acos_of(double c) {
    acos_args.add(c);
}

// The arguments of the course's two atan, both ways: the definition's quotients and the
// kernels' (course_certificate.hpp).
void atan_of(const CourseAngles& g) {
    if (g.h == 0.0) {
        return;
    }
    const double t = std::tan(g.h);
    const double ss = std::sin(g.s), cs = std::cos(g.s), sd = std::sin(g.d), cd = std::cos(g.d);
    atan_args.add(static_cast<double>(1.0L / t * sd / ss));
    atan_args.add(static_cast<double>(1.0L / t * cd / cs));
    atan_args.add(t * cs / cd);
    atan_args.add(sd / (t * ss));
}

// The angles of the course's functions and the cosine of the distance, as the program forms
// them.
void pair_arguments(double lat1, double lon1, double lat2, double lon2) {
    const CourseAngles g = course_angles(lat1, lon1, lat2, lon2);
    sin_cos(g.s);
    sin_cos(g.d);
    tan_of(g.h);
    atan_of(g);
    acos_of(central_cosine(lat1, lon1, lat2, lon2));
}

long double exact_tan(double h) {
    return exact_sin(h) / exact_cos(h);
}

long double exact_atan(double x) {
    return std::atan(static_cast<long double>(x));
}

// The worst error of one kernel's function on its arguments.
Worst measure(VectorKernel kernel, VectorFunction function, const char* name,
              const std::vector<double>& args) {
    std::vector<double> got(args.size());
    vector_function(kernel, function, args.data(), got.data(), args.size());
    Worst w{name};
    for (std::size_t i = 0; i < args.size(); ++i) {
        const double x = args[i];
        switch (function) {
        case VectorFunction::sin:
            w.add(x, got[i], exact_sin(x), exact_cos(x));
            break;
        case VectorFunction::cos:
            w.add(x, got[i], exact_cos(x), exact_sin(x));
            break;
        case VectorFunction::tan: {
            const long double c = exact_cos(x);
            w.add(x, got[i], exact_tan(x), 1 / (c * c));
            break;
        }
        case VectorFunction::atan:
            w.add(x, got[i], exact_atan(x), 1 / (1 + static_cast<long double>(x) * x));
            break;
        case VectorFunction::acos: {
            const long double slope = 1 / std::sqrt((1 - static_cast<long double>(x)) * (1 + x));
            w.add(x, got[i], exact_acos(x), x == 1 || x == -1 ? 0 : slope);
            break;
        }
        // Exact in every kernel: vector_functions_test compares them bit for bit.
        case VectorFunction::trunc:
        case VectorFunction::ceil:
        case VectorFunction::floor:
        case VectorFunction::sqrt:
        case VectorFunction::at_least_zero:
            break;
        }
    }
    return w;
}

// Whether sin and atan of each zero are that zero, sign and all, and acos(1) is +0.
bool zeros_exact(VectorKernel kernel) {
    const double zeros[2] = {0.0, -0.0};
    double got[2];
    bool exact = true;
    for (const VectorFunction function : {VectorFunction::sin, VectorFunction::atan}) {
        vector_function(kernel, function, zeros, got, 2);
        for (int i = 0; i < 2; ++i) {
            exact = exact && got[i] == 0.0 && std::signbit(got[i]) == std::signbit(zeros[i]);
        }
    }
    const double one = 1.0;
    vector_function(kernel, VectorFunction::acos, &one, got, 1);
    return exact && got[0] == 0.0 && !std::signbit(got[0]);
}

// The near forms' candidates 1 - k 2^-53 and -1 + k 2^-53, which the kernels take through
// their own acos: every k up to 2^12, then a few at each quarter power of two to 2^33.
void near_candidates() {
    const auto both_sides = [](double k) {
        acos_of(1 - k * 0x1p-53);
        acos_of(-1 + k * 0x1p-53);
    };
    for (double k = 0; k < 0x1p12; ++k) {
        both_sides(k);
    }
    for (double k = 0x1p12; k <= 0x1p33; k = std::floor(k * 1.189207115)) {
        both_sides(k - 1);
        both_sides(k);
        both_sides(k + 1);
    }
}

} // namespace

int main(int argc, char** argv) {
    const long random_pairs = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 200000;
    for (int s = 0; s <= max_latitude_seconds; ++s) {
        for (const double lat : {angle(s), -angle(s)}) {
            sin_cos(lat);
            // One parallel: the half-sum is the colatitude, the half-difference 0.
            sin_cos(course_angles(lat, 0.0, lat, 0.0).s);
            // To the equator, along the meridian for the distance.
            const CourseAngles to_equator = course_angles(lat, 0.0, 0.0, 0.0);
            sin_cos(to_equator.s);
            sin_cos(to_equator.d);
            acos_of(central_cosine(lat, 0.0, 0.0, 0.0));
        }
    }
    for (int s = 0; s <= max_longitude_seconds; ++s) {
        // From the prime meridian, and from the 180th the short way, across it.
        tan_of(course_angles(0.0, 0.0, 0.0, angle(s)).h);
        tan_of(course_angles(0.0, angle(max_longitude_seconds), 0.0, -angle(s)).h);
    }
    near_candidates();
    std::mt19937_64 random(2026);
    const auto uniform = [&random](int max_seconds) {
        const int s = static_cast<int>(random() % static_cast<std::uint64_t>(max_seconds + 1));
        return random() % 2 == 0 ? angle(s) : -angle(s);
    };
    for (long i = 0; i < random_pairs; ++i) {
        const double lat1 = uniform(max_latitude_seconds);
        const double lon1 = uniform(max_longitude_seconds);
        const double lat2 = uniform(max_latitude_seconds);
        const double lon2 = uniform(max_longitude_seconds);
        pair_arguments(lat1, lon1, lat2, lon2);
    }

    for (Arguments* a : {&sin_args, &cos_args, &tan_args, &atan_args, &acos_args}) {
        a->flush();
    }
    bool ok = true;
    for (int k = 0; k < vector_kernel_count; ++k) {
        const auto kernel = static_cast<VectorKernel>(k);
        if (!vector_kernel_runs(kernel)) {
            std::printf("the %s kernel does not run here: its functions are not measured\n",
                        vector_kernel_name(kernel));
            continue;
        }
        std::printf("%s functions:\n", k == 0 ? "the scalar" : vector_kernel_name(kernel));
        const Worst worst[] = {sin_args.worst[k], cos_args.worst[k], tan_args.worst[k],
                               atan_args.worst[k], acos_args.worst[k]};
        for (const Worst& w : worst) {
            std::printf("  %-5s at most %.3f ulps (at %.17g), %.3f beyond a 2^-60 argument "
                        "error; the bounds take %g\n",
                        w.name, w.ulps, w.at, w.excess_ulps, assumed_ulps);
            ok = ok && w.excess_ulps <= assumed_ulps;
        }
        if (!zeros_exact(kernel)) {
            std::printf("  FAILED: sin or atan of a zero is not that zero, or acos(1) not +0\n");
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
