// The reference build's result line, which the line formatted in place is checked against: the
// format itself, through printf.
#include "console/console.hpp"
#include "coords/coords.hpp"
#include "geo/geo.hpp"
#include "program/report.hpp"

namespace tarvek {

void print_result() {
    out_printf("%s %s   %s %s  %8.1f  %8.1f  %8.1f     %5.1f", latitude1_text, longitude1_text,
               latitude2_text, longitude2_text, pair_result.miles, pair_result.nautical_miles,
               pair_result.kilometres, pair_result.course);
    out_cp437("\xf8\n");
}

} // namespace tarvek
