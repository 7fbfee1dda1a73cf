// Fuzzes the reading and evaluation of one pair. The input is split at newlines into the four
// coordinate texts (latitude 1, longitude 1, latitude 2, longitude 2); missing ones are empty.
// The reading must give what the plain model of the grammar gives (support/coord_model.hpp):
// its message, or its four angles to the bit; an admitted pair prints a course and distance
// in range.
#include "line/evaluate_pair.hpp"
#include "support/coord_model.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

[[noreturn]] void fail(const char* what, const std::string* texts) {
    std::fprintf(stderr, "%s: [%s] [%s] [%s] [%s]\n", what, texts[0].c_str(), texts[1].c_str(),
                 texts[2].c_str(), texts[3].c_str());
    std::abort();
}

bool same_double(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The value as the result line prints it, read back.
double printed(const char* format, double value, bool& negative) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    negative = std::strchr(text, '-') != nullptr;
    return std::strtod(text, nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string texts[4];
    std::size_t field = 0;
    for (std::size_t i = 0; i < size && field < 4; ++i) {
        if (data[i] == '\n') {
            ++field;
        } else {
            texts[field] += static_cast<char>(data[i]);
        }
    }
    tarvek::PairReading pair;
    tarvek::store_coord_texts(pair.reading.texts, texts[0].c_str(), texts[1].c_str(),
                              texts[2].c_str(), texts[3].c_str());
    const test_support::ModelReading model = test_support::model_reading(texts);
    if (tarvek::evaluate_pair(pair) == 0) {
        // Whatever the texts, an admitted pair never fails the computation.
        const char* const message = pair.reading.error_message;
        if (model.message == nullptr || message == nullptr ||
            std::strcmp(message, model.message) != 0) {
            fail(message != nullptr ? message : "no message", texts);
        }
        return 0;
    }
    if (model.message != nullptr) {
        fail("read, where the model says otherwise", texts);
    }
    const tarvek::PointPair& p = pair.reading.point_pair;
    if (!same_double(p.lat1, model.angles[0]) || !same_double(p.lon1, model.angles[1]) ||
        !same_double(p.lat2, model.angles[2]) || !same_double(p.lon2, model.angles[3])) {
        fail("other angles than the model's", texts);
    }
    const tarvek::PairResult& r = pair.result;
    bool negative = false;
    const double course = printed("%5.1f", r.course, negative);
    if (negative || !(course <= 360.0)) {
        fail("course out of range", texts);
    }
    const double miles = printed("%8.1f", r.miles, negative);
    if (negative || !(miles <= 12429.9)) {
        fail("distance out of range", texts);
    }
    return 0;
}
