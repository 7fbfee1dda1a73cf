/*
 * Sends a fixed table of lines to standard error as code page 437 text and marks the run as failed
 * in error_flag, then returns: ending the process is left to the caller.
 */
#include "program/usage.hpp"

#include "console/console.hpp"
#include "report/process.hpp"

#include <array>

namespace tarvek {
namespace {

// An entry ending in its own \n leaves a blank line after it, as the loop adds another. The size
// must match the strings: a spare element would be a null pointer.
constexpr std::array<const char*, 13> usage_lines{
    "This program computes the distance and bearing between two points\n",
    "Syntax:    TARVEK lat1 lon1 lat2 lon2 | inputfile [/C]",
    "Examples:  TARVEK 302513N 0180655E 321255N 0153155E",
    "           TARVEK COORD.TXT /C\n",
    "   You may give a pair of coordinates on the command line, or the name of a",
    "text file with one or more pairs in it, one pair/line, with spaces or tabs",
    "between.  Latitudes must be exactly 7 characters long, longitudes 8 characters.",
    "Comment lines are allowed in the input file, if they start with a colon.  To",
    "have them appear in the output, put a space & \"/C\" after the file name.  To",
    "send output to the printer instead of the screen, use \"> PRN\".",
    "   Computed distances & bearings are accurate to within about 0.06%.  Bearings",
    "are given in a 360\xf8 circle, going clockwise from true north.",
    "   When the program runs successfully, ERRORLEVEL is 0, else it is 1.",
};

} // namespace

void show_usage() {
    for (const char* line : usage_lines) {
        err_cp437(line);
        err_cp437("\n");
    }
    error_flag = 1;
}

} // namespace tarvek
