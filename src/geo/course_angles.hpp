// The angles the course takes the functions of, those functions, and the special meridians
// where it needs none, written once for a kernel's lanes (vector_math.hpp) and for one double
// (ScalarMath): the definition's course (initial_course) takes them as the kernels do,
// operation for operation.
#pragma once

#include "geo/geo.hpp"
#include "geo/scalar_math.hpp"

namespace tarvek {

// The longitude difference the short way round and half of it, the half-sum and
// half-difference of the colatitudes, and where the course turns west.
template <typename Math> struct AngleLanes {
    typename Math::doubles delta; // the longitude difference, at most pi
    typename Math::doubles h;     // delta / 2
    typename Math::doubles s;     // the half-sum of the colatitudes
    typename Math::doubles d;     // the half-difference, of the second's less the first's
    typename Math::masks west;
};
// Points: the two points' lat1, lon1, lat2 and lon2, in radians.
template <typename Math, typename Points>
[[gnu::always_inline]] inline AngleLanes<Math> course_angle_lanes(const Points& p) {
    using doubles = typename Math::doubles;
    using masks = typename Math::masks;
    const doubles difference = Math::fabs(p.lon1 - p.lon2);
    // Whether the short way crosses the 180-degree meridian.
    const masks crossed = difference > pi;
    const doubles delta = Math::select(crossed, two_pi - difference, difference);
    // The colatitudes.
    const doubles a = half_pi - p.lat1;
    const doubles b = half_pi - p.lat2;
    const masks west = ((p.lon1 > p.lon2) & ~crossed) | ((p.lon1 < p.lon2) & crossed);
    return {delta, delta / 2, (a + b) / 2, (b - a) / 2, west};
}

// The special meridians, where the course comes from exact comparisons of the same doubles:
// over a pole, due north or due south by which pole is nearer the route; on one meridian,
// north where the second point is no further south.
template <typename Math> struct SpecialLanes {
    typename Math::masks special;
    typename Math::doubles course;
};
template <typename Math, typename Points>
[[gnu::always_inline]] inline SpecialLanes<Math> special_meridian_lanes(const Points& p,
                                                                        const AngleLanes<Math>& g) {
    using masks = typename Math::masks;
    const masks opposite = Math::fabs(g.delta - pi) < opposite_meridian_tolerance_radians;
    const masks one_meridian = ~opposite & (g.h == 0.0);
    const masks south1 = p.lat1 < 0.0;
    const masks south2 = p.lat2 < 0.0;
    // masks(...): on one double a comparison is a bool, and ~ of a bool is never 0.
    const masks over_north = (south1 & ~south2 & (Math::fabs(p.lat1) <= p.lat2)) |
                             (~south1 & ~south2) |
                             (~south1 & south2 & ~masks(Math::fabs(p.lat2) >= p.lat1));
    const masks due_north = (opposite & over_north) | (one_meridian & (p.lat1 <= p.lat2));
    return {opposite | one_meridian, Math::select(due_north, 360.0, 180.0)};
}

// The course's functions of the angles: a kernel's vector functions, or the C library's. A
// sine and a cosine of each angle, not one sincos: the library's only vector sincos writes each
// lane's two values through an address of the lane's own, and costs more than the two calls it
// would replace; on one double g++ finds each sine beside its cosine and makes them one sincos
// where the C library has it.
template <typename Math>
[[gnu::always_inline]] inline TermLanes<Math> term_lanes(const AngleLanes<Math>& g) {
    return {Math::tan(g.h), Math::sin(g.s), Math::cos(g.s), Math::sin(g.d), Math::cos(g.d)};
}

// One pair's angles.
using CourseAngles = AngleLanes<ScalarMath>;
CourseAngles course_angles(double lat1, double lon1, double lat2, double lon2);

// The course's terms of those angles; the tests measure the math library's functions through it.
CourseTerms course_terms(const CourseAngles& g);

} // namespace tarvek
