// What the solution takes: two points in radians, and the degree of the DOS program that
// turns degrees into radians and the course back into degrees.
#pragma once

namespace tarvek {

// Deliberately not 180/pi: with this value 90 degrees lands about 1.9e-10 short of pi/2, so
// no colatitude is ever exactly 0 or pi and the course formula never divides by zero.
constexpr double degrees_per_radian = 57.29577952;

// Radians, north and east positive.
struct PointPair {
    double lat1;
    double lon1;
    double lat2;
    double lon2;
};

} // namespace tarvek
