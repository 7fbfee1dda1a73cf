// The reference build's result line, which the line formatted in place is checked against: the
// format itself, through printf.
#include "console/console.hpp"
#include "report/report.hpp"

namespace tarvek {

void print_result(const PairReading& pair) {
    const CoordTexts& t = pair.reading.texts;
    const PairResult& r = pair.result;
    out_printf("%s %s   %s %s  %8.1f  %8.1f  %8.1f     %5.1f", t.latitude1, t.longitude1,
               t.latitude2, t.longitude2, r.miles, r.nautical_miles, r.kilometres, r.course);
    out_cp437("\xf8\n");
}

} // namespace tarvek
