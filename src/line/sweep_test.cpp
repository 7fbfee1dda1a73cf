// Exhaustive and sampled sweeps over the admitted input, in-process through the texts.
#include "line/evaluate_pair.hpp"
#include "support/line_maker.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace tarvek {
namespace {

constexpr int max_latitude_arcsec = 90 * 3600;
constexpr int max_longitude_arcsec = 180 * 3600;

// One coordinate spelling: the digits as typed and a hemisphere letter.
struct Spelling {
    int degrees;
    int minutes;
    int seconds;
    char hemisphere;

    int arcsec() const { return degrees * 3600 + minutes * 60 + seconds; }
};

// DDMMSSH with degree_digits digits of degrees; formatted by hand, as the sweeps make millions.
std::string coord_text(const Spelling& s, int degree_digits) {
    std::string text;
    if (degree_digits == 3) {
        text += static_cast<char>('0' + s.degrees / 100);
    }
    for (const int field : {s.degrees % 100, s.minutes, s.seconds}) {
        text += static_cast<char>('0' + field / 10);
        text += static_cast<char>('0' + field % 10);
    }
    text += s.hemisphere;
    return text;
}

std::string latitude_text(const Spelling& s) {
    return coord_text(s, 2);
}

std::string longitude_text(const Spelling& s) {
    return coord_text(s, 3);
}

// The usual spelling of an angle given in arc-seconds.
Spelling canonical(int arcsec, char hemisphere) {
    return {arcsec / 3600, arcsec % 3600 / 60, arcsec % 60, hemisphere};
}

std::string printed(const char* format, double value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Collects failures of a sweep and reports how many, with the first few, in one assertion.
class Failures {
  public:
    void add(const std::string& what) {
        if (++count_ <= 10) {
            examples_ += "\n  " + what;
        }
    }
    ::testing::AssertionResult none() const {
        if (count_ == 0) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << count_ << " failures, first:" << examples_;
    }

  private:
    long count_ = 0;
    std::string examples_;
};

struct Texts {
    std::string lat1, lon1, lat2, lon2;

    std::string joined() const { return lat1 + " " + lon1 + " " + lat2 + " " + lon2; }
};

// Evaluates the pair; on failure adds it to failures and returns nothing.
std::optional<PairResult> evaluate(const Texts& t, Failures& failures) {
    PairReading pair;
    store_coord_texts(pair.reading.texts, t.lat1.c_str(), t.lon1.c_str(), t.lat2.c_str(),
                      t.lon2.c_str());
    if (evaluate_pair(pair) == 0) {
        failures.add(t.joined() + ": " + pair.reading.error_message);
        return std::nullopt;
    }
    return pair.result;
}

TEST(Sweep, IdenticalPointsAtEveryLatitudeSpellingAreZeroMilesDueNorth) {
    ASSERT_EQ(printed("%8.1f", 0.0), "     0.0");
    ASSERT_EQ(printed("%5.1f", 360.0), "360.0");
    Failures failures;
    int lon_arcsec = 0;
    bool east = true;
    for (int d = 0; d <= 90; ++d) {
        for (int m = 0; m <= 99; ++m) {
            for (int s = 0; s <= 99; ++s) {
                for (const char h : {'N', 'S'}) {
                    const Spelling lat{d, m, s, h};
                    if (lat.arcsec() > max_latitude_arcsec) {
                        continue;
                    }
                    // The longitude matters to neither result; walk it through its range.
                    lon_arcsec = (lon_arcsec + 7919) % (max_longitude_arcsec + 1);
                    east = !east;
                    const Spelling lon = canonical(lon_arcsec, east ? 'E' : 'W');
                    const Texts t{latitude_text(lat), longitude_text(lon), latitude_text(lat),
                                  longitude_text(lon)};
                    // Exactly these values, so the line prints 0.0 and 360.0.
                    const auto r = evaluate(t, failures);
                    if (r && (r->miles != 0.0 || r->course != 360.0)) {
                        failures.add(t.joined() + ": " + printed("%.17g", r->miles) +
                                     " miles, course " + printed("%.17g", r->course));
                    }
                }
            }
        }
    }
    EXPECT_TRUE(failures.none());
}

// Reads every spelling with the given number of degree digits (up to max_degrees) and checks
// that it is admitted exactly when its angle is in bounds, and that all spellings of one angle
// give the identical double.
::testing::AssertionResult one_double_per_angle(bool latitude, int max_degrees) {
    const int max_arcsec = latitude ? max_latitude_arcsec : max_longitude_arcsec;
    std::vector<double> seen(static_cast<std::size_t>(max_arcsec) + 1);
    std::vector<bool> have(seen.size());
    Failures failures;
    for (int d = 0; d <= max_degrees; ++d) {
        for (int m = 0; m <= 99; ++m) {
            for (int s = 0; s <= 99; ++s) {
                const Spelling angle{d, m, s, latitude ? 'N' : 'E'};
                const std::string text = latitude ? latitude_text(angle) : longitude_text(angle);
                CoordReading reading;
                if (latitude) {
                    store_coord_texts(reading.texts, text.c_str(), "0000000E", "000000N",
                                      "0000000E");
                } else {
                    store_coord_texts(reading.texts, "000000N", text.c_str(), "000000N",
                                      "0000000E");
                }
                const bool admitted = read_slots(reading) == 1;
                const int arcsec = angle.arcsec();
                if (admitted != (arcsec <= max_arcsec)) {
                    failures.add(text + (admitted ? " admitted" : " rejected"));
                    continue;
                }
                if (!admitted) {
                    continue;
                }
                const double value = latitude ? reading.point_pair.lat1 : reading.point_pair.lon1;
                const auto at = static_cast<std::size_t>(arcsec);
                if (!have[at]) {
                    have[at] = true;
                    seen[at] = value;
                } else if (std::memcmp(&seen[at], &value, sizeof value) != 0) {
                    failures.add(text + " differs from another spelling of its angle: " +
                                 printed("%.17g", value) + " vs " + printed("%.17g", seen[at]));
                }
            }
        }
    }
    return failures.none();
}

TEST(Sweep, EveryLatitudeSpellingOfAnAngleGivesOneDouble) {
    EXPECT_TRUE(one_double_per_angle(true, 99));
}

TEST(Sweep, EveryLongitudeSpellingOfAnAngleGivesOneDouble) {
    EXPECT_TRUE(one_double_per_angle(false, 181));
}

TEST(Sweep, AntipodesOnManyMeridiansAreHalfTheCircumferenceOverAPole) {
    // Arc-seconds: the equator, near it, whole and odd angles, near and at the pole.
    const int latitudes[] = {0,      1,      59,     3600,   12345,  108001,
                             162000, 221940, 270123, 320400, 323999, max_latitude_arcsec};
    Failures failures;
    for (int lon = 0; lon <= max_longitude_arcsec; lon += 60) {
        for (const int lat : latitudes) {
            for (const bool north_east : {true, false}) {
                const Texts t{
                    latitude_text(canonical(lat, north_east ? 'N' : 'S')),
                    longitude_text(canonical(lon, north_east ? 'E' : 'W')),
                    latitude_text(canonical(lat, north_east ? 'S' : 'N')),
                    longitude_text(canonical(max_longitude_arcsec - lon, north_east ? 'W' : 'E')),
                };
                const auto r = evaluate(t, failures);
                if (!r) {
                    continue;
                }
                const std::string course = printed("%5.1f", r->course);
                if (printed("%8.1f", r->miles) != " 12429.9" ||
                    (course != "180.0" && course != "360.0")) {
                    failures.add(t.joined() + ": " + printed("%.17g", r->miles) +
                                 " miles, course " + course);
                }
            }
        }
    }
    EXPECT_TRUE(failures.none());
}

// Admitted spellings at and next to the ends of their ranges, and at the special meridians.
const std::vector<std::string> edge_latitudes{
    "000000N", "000000S", "000001N", "000001S", "000059S", "450000N",
    "895959N", "895959S", "895960N", "895960S", "900000N", "900000S",
};
const std::vector<std::string> edge_longitudes{
    "0000000E", "0000000W", "0000001E", "0000001W", "0895959E", "0900000W",
    "1795959E", "1795959W", "1795960E", "1795960W", "1800000E", "1800000W",
};

// Random pairs of every kind of the pair maker, in the spellings of a pair file's valid lines,
// and every pair of the edge spellings.
std::vector<Texts> admitted_pairs(std::size_t count) {
    test_support::LineMaker maker(20240605);
    std::vector<Texts> pairs;
    pairs.reserve(count);
    while (pairs.size() < count) {
        const int kind = maker.pairs().below(test_support::pair_kinds);
        const auto [a, b] = maker.pairs().pair_of(static_cast<test_support::PairKind>(kind));
        pairs.push_back(
            {maker.lat_text(a), maker.lon_text(a), maker.lat_text(b), maker.lon_text(b)});
    }
    for (const std::string& lat1 : edge_latitudes) {
        for (const std::string& lon1 : edge_longitudes) {
            for (const std::string& lat2 : edge_latitudes) {
                for (const std::string& lon2 : edge_longitudes) {
                    pairs.push_back({lat1, lon1, lat2, lon2});
                }
            }
        }
    }
    return pairs;
}

TEST(Sweep, AdmittedPairsPrintACourseFromZeroTo360AndADistance) {
    Failures failures;
    for (const Texts& t : admitted_pairs(400000)) {
        const auto r = evaluate(t, failures);
        if (!r) {
            continue;
        }
        const std::string course = printed("%5.1f", r->course);
        const std::string miles = printed("%8.1f", r->miles);
        const double course_printed = std::strtod(course.c_str(), nullptr);
        const double miles_printed = std::strtod(miles.c_str(), nullptr);
        if (course.find('-') != std::string::npos || !(course_printed <= 360.0) ||
            miles.find('-') != std::string::npos || !(miles_printed <= 12429.9)) {
            failures.add(t.joined() + ": course " + printed("%.17g", r->course) + ", miles " +
                         printed("%.17g", r->miles));
        }
    }
    EXPECT_TRUE(failures.none());
}

} // namespace
} // namespace tarvek
