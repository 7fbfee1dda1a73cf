#include "geo/geo.hpp"
#include "geo/long_double_check.hpp"

#include <cmath>

namespace tarvek {

double central_cosine(double lat1, double lon1, double lat2, double lon2) {
    // Function values, products and sum in extended precision, rounded once: this makes the
    // cosine exactly 1.0 for identical points and -1.0 for antipodes. In plain doubles it comes
    // out as 1.0000000000000002 at many latitudes and acos fails.
    const long double cos_product = std::cos(static_cast<long double>(lat1)) *
                                    std::cos(static_cast<long double>(lat2)) *
                                    std::cos(static_cast<long double>(lon2 - lon1));
    const long double sin_product =
        std::sin(static_cast<long double>(lat1)) * std::sin(static_cast<long double>(lat2));
    return static_cast<double>(cos_product + sin_product);
}

double great_circle_miles(double lat1, double lon1, double lat2, double lon2) {
    const double c = central_cosine(lat1, lon1, lat2, lon2);
    if (!(c >= -1.0 && c <= 1.0)) {
        return distance_failure_miles;
    }
    return arc_miles(c);
}

} // namespace tarvek
