// Measures the double sin, cos, tan and acos of the math library, in ulps, on the arguments the
// fast solution gives them: exhaustively on every admitted latitude and longitude in the shapes
// below, and on random pairs (default 200,000). The fast solution's error bound takes each to
// return f(x + p)(1 + q) with |p| <= 2^-60 and |q| within 16 ulps (fast_solution.hpp); the
// program fails when the error beyond what p allows exceeds 16 ulps.
//
// The reference is long double, with the argument reduced by a two-part pi/2 first: the x87
// functions of some runtimes reduce with a 66-bit pi, which near pi/2 and pi is far less
// accurate than the double functions being measured.
//
//   libm_accuracy [RANDOM_PAIRS]
#include "coords/coords.hpp"
#include "geo/geo.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>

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

Worst sin_worst{"sin"}, cos_worst{"cos"}, tan_worst{"tan"}, acos_worst{"acos"};

void sin_cos(double x) {
    const long double s = exact_sin(x);
    const long double c = exact_cos(x);
    sin_worst.add(x, std::sin(x), s, c);
    cos_worst.add(x, std::cos(x), c, s);
}

void tan_of(double h) {
    const long double c = exact_cos(h);
    tan_worst.add(h, std::tan(h), exact_sin(h) / c, 1 / (c * c));
}

void acos_of(double c) {
    const long double slope = 1 / std::sqrt((1 - static_cast<long double>(c)) * (1 + c));
    acos_worst.add(c, std::acos(c), exact_acos(c), c == 1 || c == -1 ? 0 : slope);
}

// The angles of the course's functions and the cosine of the distance, as the program forms
// them.
void pair_arguments(double lat1, double lon1, double lat2, double lon2) {
    const CourseAngles g = course_angles(lat1, lon1, lat2, lon2);
    sin_cos(g.s);
    sin_cos(g.d);
    tan_of(g.h);
    acos_of(central_cosine(lat1, lon1, lat2, lon2));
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

    bool ok = true;
    for (const Worst* w : {&sin_worst, &cos_worst, &tan_worst, &acos_worst}) {
        std::printf("%-5s at most %.3f ulps (at %.17g), %.3f beyond a 2^-60 argument error; the "
                    "bound takes %g\n",
                    w->name, w->ulps, w->at, w->excess_ulps, assumed_ulps);
        ok = ok && w->excess_ulps <= assumed_ulps;
    }
    return ok ? 0 : 1;
}
