// The certificates on constructed values: the function values, courses, distances and forms
// are given directly, not through coordinate texts, so that each bound is seen at its edge. The
// true error of a real pair lies far below every bound, where pairs could not tell a bound ten
// times too small from the right one.
#include "geo/course_certificate.hpp"

#include "geo/fast_solution.hpp"
#include "geo/scalar_math.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace tarvek {
namespace {

constexpr double u = 0x1p-53;
constexpr double p = 0x1p-60; // the argument error of each function
constexpr double f = 32 * u;  // its relative error
constexpr double infinity = std::numeric_limits<double>::infinity();

// The bound of the certificate's argument, from the relative errors of w and x in units of p:
// e' = r p + 3 f + 2 u each (step 2) without cos s's and sin d's r_cs and r_sd, their sum
// with its second order, 2 (|w| r_cs + |x| r_sd) p (1 + 2^-16) (step 7), the atan terms 4 p +
// 4 f pi/2 and the roundings 3 * 2^-52 + 2^-53 (steps 3 and 4), in degrees with the roundings
// of the sum, the product and the turn west (step 5), times the slack 1 + 2^-10.
double worked_bound(double rest_w, double r_cs, double rest_x, double r_sd, double w, double x) {
    const double e_w = rest_w * p + 3 * f + 2 * u;
    const double e_x = rest_x * p + 3 * f + 2 * u;
    const double value = 2 * (std::fabs(w) * r_cs + std::fabs(x) * r_sd) * p * (1 + 0x1p-16);
    const double radians = (e_w + e_x) * (1 + 0x1p-17) + value + 4 * p +
                           4 * f * (3.141592653589793 / 2) + 3 * 0x1p-52 + 0x1p-53;
    return (57.29577952 * (radians + 0x1p-50) + 0x1p-43) * (1 + 0x1p-10);
}

double bound_of(double tan_h, double sin_s, double cos_s, double sin_d, double cos_d, bool d_zero) {
    return course_error_degrees<ScalarMath>(
        tan_h, sin_s, cos_s, sin_d, cos_d, d_zero,
        course_arguments<ScalarMath>(tan_h, sin_s, cos_s, sin_d, cos_d));
}

// Step 2 to 5 and 7 on chosen function values. r_t = (1 + tan^2 h) / tan h, r_ss = |cot s|,
// r_cs = |tan s|, r_sd = |cot d| (0 where d is 0), r_cd = |tan d|, in units of p; w takes
// r_t + r_cd and r_cs, x takes r_t + r_ss and r_sd.
TEST(CourseCertificate, BoundIsTheArgumentsTermByTerm) {
    struct Case {
        double tan_h, sin_s, cos_s, sin_d, cos_d;
        bool d_zero;
        double rest_w, r_cs, rest_x, r_sd; // worked out by hand
        double w, x; // the kernel's arguments: tan h cos s / cos d, sin d / (tan h sin s)
        const char* what;
    };
    const double cos_half_pi = 6.123233995736766e-17; // cos of the double pi/2
    const Case cases[] = {
        {1.0, 0.6, 0.8, 0.28, 0.96, false, 2 + 7.0 / 24, 0.75, 2 + 4.0 / 3, 24.0 / 7, 0.8 / 0.96,
         0.28 / 0.6, "tan h = 1, a 3-4-5 half-sum, a 7-24-25 half-difference"},
        {0.5, 0.8, -0.6, -0.28, 0.96, false, 2.5 + 7.0 / 24, 4.0 / 3, 2.5 + 0.75, 24.0 / 7,
         -0.3 / 0.96, -0.7,
         "a half-sum past pi/2 and a negative half-difference: the terms are magnitudes"},
        {2.0, 0.6, 0.8, 0.0, 1.0, true, 2.5, 0.75, 2.5 + 4.0 / 3, 0.0, 1.6, 0.0,
         "d == 0: no cot d, where sin d is 0 in both ways"},
        {1.0, 0.001, std::sqrt(1 - 1e-6), 0.28, 0.96, false, 2 + 7.0 / 24,
         0.001 / std::sqrt(1 - 1e-6), 2 + std::sqrt(1 - 1e-6) / 0.001, 24.0 / 7,
         std::sqrt(1 - 1e-6) / 0.96, 280.0, "a half-sum near 0: cot s far above tan s"},
        {0x1p-39, 0.6, 0.8, 0.28, 0.96, false, (1 + 0x1p-78) * 0x1p39 + 7.0 / 24, 0.75,
         (1 + 0x1p-78) * 0x1p39 + 4.0 / 3, 24.0 / 7, 0x1p-39 * 0.8 / 0.96, 0x1p39 * 0.28 / 0.6,
         "tan h = 2^-39: r_t p = 2^-21, still below the largest relative 2^-20"},
        {1.0, 1.0, cos_half_pi, -0.6, 0.8, false, 2 + 0.75, 1 / cos_half_pi, 2 + cos_half_pi,
         4.0 / 3, cos_half_pi / 0.8, -0.6,
         "latitudes of equal size and opposite signs: cos s the 6.1e-17 of pi/2, r_cs p 1.4%"},
        {3.0, 1.0, cos_half_pi, -1.0, 0x1p-33, false, 10.0 / 3 + 0x1p33, 1 / cos_half_pi,
         10.0 / 3 + cos_half_pi, 0x1p-33, 3 * cos_half_pi * 0x1p33, -1.0 / 3,
         "the poles' pair: cos d 2^-33 as well"},
        {1.0, 0.6, 0.8, 0x1p-41, 1.0, false, 2 + 0x1p-41, 0.75, 2 + 4.0 / 3, 0x1p41, 0.8,
         0x1p-41 / 0.6, "sin d = 2^-41, d not 0: r_sd p = 2^-19, x next to 0"},
    };
    for (const Case& c : cases) {
        const double want = worked_bound(c.rest_w, c.r_cs, c.rest_x, c.r_sd, c.w, c.x);
        EXPECT_NEAR(bound_of(c.tan_h, c.sin_s, c.cos_s, c.sin_d, c.cos_d, c.d_zero), want,
                    want * 1e-12)
            << c.what;
    }
    // The fixed terms in figures: e_w and e_x 98u each, 128u pi/2 for the atan, 7 * 2^-53 and
    // 2^-50 of roundings, 2^-43 in degrees: about 2.74e-12, far below the 0.05 of a tenth.
    EXPECT_NEAR(worked_bound(0, 0, 0, 0, 1, 1), 2.74e-12, 0.01e-12);
}

// Where a relative term other than those of cos s and sin d passes 2^-20, or a value is not a
// number, there is no bound (infinity or NaN, which no course passes); cos s and sin d next
// to 0 still have one.
TEST(CourseCertificate, NoBoundPastTheLargestRelativeTerm) {
    struct Case {
        double tan_h, sin_s, cos_s, sin_d, cos_d;
        bool bound;
        const char* what;
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {0x1p-40, 0.6, 0.8, 0.28, 0.96, false, "tan h = 2^-40: r_t p just past 2^-20"},
        {0x1p40, 0.6, 0.8, 0.28, 0.96, false, "tan h = 2^40: r_t p just past 2^-20"},
        {1.0, 0x1p-41, 1.0, 0.28, 0.96, false, "sin s = 2^-41: r_ss p = 2^-19"},
        {1.0, 0.6, 0.8, 1.0, 0x1p-41, false, "cos d = 2^-41: r_cd p = 2^-19"},
        {1.0, 1.0, 0x1p-41, 0.28, 0.96, true,
         "cos s = 2^-41: r_cs p = 2^-19, an error of the value"},
        {1.0, 0.6, 0.8, 0x1p-41, 1.0, true, "sin d = 2^-41, d not 0: likewise"},
        {1.0, 0.6, 0.0, 0.28, 0.96, false, "cos s = 0: an infinite term"},
        {1.0, 0.6, 0.8, nan, 0.96, false, "sin d not a number"},
        {nan, 0.6, 0.8, 0.28, 0.96, false, "tan h not a number"},
    };
    for (const Case& c : cases) {
        const double error = bound_of(c.tan_h, c.sin_s, c.cos_s, c.sin_d, c.cos_d, false);
        EXPECT_EQ(error < infinity, c.bound) << c.what << ": " << error;
    }
}

// The poles' pairs in the lanes: a course the share alone could not bound is certain.
TEST(CourseCertificate, PolesPairIsCertain) {
    const double cos_half_pi = 6.123233995736766e-17;
    const CertifiedCourse<ScalarMath> c =
        certified_course<ScalarMath>(3.0, 1.0, cos_half_pi, -1.0, 0x1p-33, false, false);
    EXPECT_TRUE(c.certain != 0) << c.course << " " << c.error;
    EXPECT_LT(c.error, 1e-5);
}

// Step 6: the course before the turn west must pass the bound, on either side of the turn,
// and ten times the course must lie more than ten times the bound (and the product's rounding,
// 2^-36) from a half.
TEST(CourseCertificate, CertainOnlyPastItsMargins) {
    struct Case {
        double tenths;      // ten times the course, or the course before the turn west
        double before_west; // in units of error, or 0 for the course itself
        bool west;
        double error;
        bool certain;
        const char* what;
    };
    const double e = 1e-8;
    const Case cases[] = {
        {0, 0.5, false, e, false, "before the turn at 0.5 E, east"},
        {0, 0.5, true, e, false, "before the turn at 0.5 E, turned west to just below 360"},
        {0, 2, false, e, true, "before the turn at 2 E, east"},
        {0, 2, true, e, true, "before the turn at 2 E, turned west"},
        {1000.5 + 5 * e, 0, false, e, false, "ten times the course at a half + 5 E"},
        {1000.5 - 5 * e, 0, false, e, false, "ten times the course at a half - 5 E"},
        {1000.5 + 20 * e, 0, false, e, true, "ten times the course at a half + 20 E"},
        {1000.5 - 20 * e, 0, false, e, true, "ten times the course at a half - 20 E"},
        {3599.5 + 5e-6, 0, false, 1e-6, false, "359.95 + 5 E tenths, E = 1e-6"},
        {3599.5 - 2e-5, 0, false, 1e-6, true, "359.95 - 20 E tenths, E = 1e-6"},
        {1000.5 + 0x1p-37, 0, false, 0.0, false, "E = 0: within the product's rounding"},
        {1000.5 + 0x1p-35, 0, false, 0.0, true, "E = 0: past the product's rounding"},
        {1000.0, 0, false, infinity, false, "no bound"},
        {std::nan(""), 0, false, e, false, "a course not a number"},
    };
    for (const Case& c : cases) {
        double course = c.tenths / 10;
        double before_west = course;
        if (c.before_west != 0) {
            before_west = c.before_west * c.error;
            course = c.west ? 360.0 - before_west : before_west;
        }
        EXPECT_EQ(course_certain<ScalarMath>(course, before_west, c.error) != 0, c.certain)
            << c.what;
    }
}

// The margins as the distance's argument works them out: the far form's (step 3), M = 1.23e-7
// miles, and one candidate's through two acos (step 5), M_4 = radius 2 (16 2^-51 + 2^-60 2^27)
// + 2^-39 = 9.21e-7 miles; from either, k M + 2^-39 nautical miles and M / 0.6215 + 2^-38
// kilometres. Each field is certain only where ten times it lies more than ten times its
// margin from a half, the near ones at the far end of the range too, and 0.0 (identical
// points) with no margin to spare below.
TEST(DistanceCertificate, MarginsAndTheirEdges) {
    using namespace fast_bound;
    const double c_error =
        (0x1p-45 * (1 + 0x1p-43) + 0x1p-49 * (1 + 0x1p-49) + u + 0x1p-57) * (1 + 0x1p-20);
    const double slope = 0x1p10 * (1 + 0x1p-24);
    struct Case {
        const char* what;
        const DistanceMargins& margins;
        double miles; // worked out by hand
        double miles_in_figures;
        std::vector<double> halves; // ten times a field, at a half
        bool (*certain)(double miles, double nautical_miles, double kilometres);
    };
    const Case cases[] = {
        {"far",
         far_margins,
         (3956.5525 * (slope * c_error + 2 * (16 * 0x1p-51 + p * slope)) + 0x1p-39) * (1 + 0x1p-20),
         1.23e-7,
         {12345.5},
         [](double m, double n, double k) {
             return far_distance_certain<ScalarMath>(m, n, k) != 0;
         }},
        {"near",
         near_margins,
         (3956.5525 * 2 * (16 * 0x1p-51 + 0x1p-33) + 0x1p-39) * (1 + 0x1p-20),
         9.21e-7,
         // Next to 0 and next to the antipode's 12429.9 miles (20004.5 kilometres).
         {0.5, 124298.5, 200044.5},
         [](double m, double n, double k) {
             return distance_fields_clear<ScalarMath>(m, n, k, near_margins.miles_tenths,
                                                      near_margins.nautical_tenths,
                                                      near_margins.kilometre_tenths) != 0;
         }},
    };
    for (const Case& c : cases) {
        const DistanceMargins& m = c.margins;
        EXPECT_NEAR(m.miles, c.miles, c.miles * 1e-12) << c.what;
        EXPECT_NEAR(m.miles, c.miles_in_figures, 0.01e-7) << c.what;
        EXPECT_NEAR(m.nautical_miles, (c.miles * 0.868976241 + 0x1p-39) * (1 + 0x1p-20), 1e-18)
            << c.what;
        EXPECT_NEAR(m.kilometres, (c.miles / 0.6215 + 0x1p-38) * (1 + 0x1p-20), 1e-18) << c.what;

        const double field_margins[3] = {m.miles, m.nautical_miles, m.kilometres};
        for (int field = 0; field < 3; ++field) {
            for (const double half : c.halves) {
                for (const double side : {1.0, -1.0}) {
                    for (const double times : {5.0, 20.0}) {
                        double fields[3] = {1234.0, 1234.0, 1234.0}; // each far from a half
                        fields[field] = (half + side * times * field_margins[field]) / 10;
                        EXPECT_EQ(c.certain(fields[0], fields[1], fields[2]), times > 10)
                            << c.what << ": field " << field << " at " << half
                            << (side > 0 ? " + " : " - ") << times << " margins";
                    }
                }
            }
        }
        EXPECT_TRUE(c.certain(0.0, 0.0, 0.0)) << c.what;
        EXPECT_FALSE(c.certain(-0x1p-60, 0.0, 0.0)) << c.what;
    }
}

// Two candidates answer in the lanes only where each field of one prints the other's tenth.
TEST(DistanceCertificate, SameTenth) {
    struct Case {
        double a, b;
        bool same;
        const char* what;
    };
    const Case cases[] = {
        {1.24, 1.2, true, "1.2 and 1.2"},
        {1.26, 1.24, false, "1.3 and 1.2, 0.02 apart"},
        {0.04, 0.0, true, "identical points' 0.0 and 0.0"},
        {12429.94, 12429.96, false, "12429.9 and 12430.0 next to the antipode"},
        {20004.56, 20004.64, true, "20004.6 kilometres from either side of it"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(same_tenth<ScalarMath>(c.a, c.b) != 0, c.same) << c.what;
        EXPECT_EQ(same_tenth<ScalarMath>(c.b, c.a) != 0, c.same) << c.what;
    }
}

// Step 4's candidates k of 1 - k 2^-53 from the form y (in steps of 2^-53): y itself widened
// by 2 rho, the moved angles (sqrt(2y) + 2^-49) 2^-49 and eps_x 2^-57 (1/16 of a step), and the
// slack 2^-10 of a step, then rounded to the nearest whole steps within.
TEST(DistanceCertificate, NearCandidates) {
    struct Case {
        double steps; // y in steps
        double first;
        double last;
        const char* what;
    };
    const Case cases[] = {
        {0.0, 0, 0, "identical points: 1 - 0, only"},
        {0.3, 0, 0, "0.3 steps: 0.36 at most, rounding to 0"},
        {0.7, 1, 1, "0.7 steps: 0.64 to 0.76, rounding to 1"},
        {0x1p23, 0x1p23, 0x1p23, "2^23 steps, moved by 0.0007 steps"},
        {0x1p32 + 0.45, 0x1p32, 0x1p32 + 1, "2^32 + 0.45: moved by 0.016, two candidates"},
        {0x1p32 + 0.6, 0x1p32 + 1, 0x1p32 + 1, "2^32 + 0.6: one candidate"},
        // At 2^32 steps (y = 2^-21) the high end adds 2 rho y = 2^-12, the moved angles 2^-6
        // (sqrt(2y) = 2^-10), eps_x 2^-4 and the slack 2^-10: 0.0793457 steps, so the last
        // candidate turns at 0.4206543; the low end takes rho y = 2^-13 and the rest away,
        // 0.0792237, so the first turns at 0.5792237. Each row lies 5e-5 steps from its turn.
        {0x1p32 + 0.42070, 0x1p32, 0x1p32 + 1, "the last candidate just past its turn"},
        {0x1p32 + 0.42060, 0x1p32, 0x1p32, "the last candidate just short of its turn"},
        {0x1p32 + 0.57927, 0x1p32 + 1, 0x1p32 + 1, "the first candidate just past its turn"},
        {0x1p32 + 0.57917, 0x1p32, 0x1p32 + 1, "the first candidate just short of its turn"},
    };
    for (const Case& c : cases) {
        const NearSteps<ScalarMath> steps = near_steps<ScalarMath>(c.steps * u);
        EXPECT_EQ(steps.first, c.first) << c.what;
        EXPECT_EQ(steps.last, c.last) << c.what;
    }
    // The candidates themselves, exact on either side up to the last k a form below 2^-20 has.
    EXPECT_EQ(near_candidate<ScalarMath>(0, 1.0), 1.0);
    EXPECT_EQ(near_candidate<ScalarMath>(0, -1.0), -1.0);
    EXPECT_EQ(near_candidate<ScalarMath>(1, 1.0), std::nextafter(1.0, 0.0));
    EXPECT_EQ(near_candidate<ScalarMath>(1, -1.0), std::nextafter(-1.0, 0.0));
    EXPECT_EQ(near_candidate<ScalarMath>(0x1p33 + 1, -1.0), -1 + (0x1p33 + 1) * u);
}

} // namespace
} // namespace tarvek
