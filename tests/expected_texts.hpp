// The program's fixed texts as the tests expect them, in code page 437 bytes.
#pragma once

#include <string>

namespace expected {

// Gives 78 bytes: a corner, 75 fills, a corner and the newline. The 75 must equal the width of the
// column titles in header, or the box's sides no longer line up.
inline std::string box_line(char left, char fill, char right) {
    // The parentheses matter: braces would choose the initializer-list constructor and make a
    // two-character string.
    return std::string(1, left) + std::string(75, fill) + std::string(1, right) + "\n";
}

// The newline at the start belongs to the text and leaves the first line empty.
inline const std::string banner =
    "\nTARVEK.EXE, VERSION 3.02 - A PUBLIC DOMAIN PROGRAM BY PELLIMAR\n";

// The left bar is a literal of its own because a hex escape takes every hex digit after it, and
// the F of FROM is one.
inline const std::string header = box_line('\xda', '\xc4', '\xbf') +
                                  "\xb3"
                                  "FROM              TO                   MILES        NM        "
                                  "KM    BEARING"
                                  "\xb3\n" +
                                  box_line('\xc0', '\xc4', '\xd9');

// The space after \xf8, the degree sign, also ends the escape before the c of circle.
inline const std::string usage =
    "This program computes the distance and bearing between two points\n\n"
    "Syntax:    TARVEK lat1 lon1 lat2 lon2 | inputfile [/C]\n"
    "Examples:  TARVEK 302513N 0180655E 321255N 0153155E\n"
    "           TARVEK COORD.TXT /C\n\n"
    "   You may give a pair of coordinates on the command line, or the name of a\n"
    "text file with one or more pairs in it, one pair/line, with spaces or tabs\n"
    "between.  Latitudes must be exactly 7 characters long, longitudes 8 characters.\n"
    "Comment lines are allowed in the input file, if they start with a colon.  To\n"
    "have them appear in the output, put a space & \"/C\" after the file name.  To\n"
    "send output to the printer instead of the screen, use \"> PRN\".\n"
    "   Computed distances & bearings are accurate to within about 0.06%.  Bearings\n"
    "are given in a 360\xf8 circle, going clockwise from true north.\n"
    "   When the program runs successfully, ERRORLEVEL is 0, else it is 1.\n";

} // namespace expected
