/*
 * Compares the hand-built line message with snprintf's rendering of the same format. One helper
 * runs format_line_error in a buffer of exactly the promised size, the other gives the expected
 * bytes, and the test crosses edge-case numbers with message prefixes.
 */
#include "report/line_error.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace tarvek {
namespace {

std::string formatted(unsigned long long number, const std::string& message) {
    // The filler is nonzero so that a byte left unwritten before the returned end shows up as a
    // mismatch.
    std::string text(line_error_frame_bytes + message.size(), '\x7f');
    const char* const end = format_line_error(text.data(), number, message.c_str(), message.size());
    text.resize(static_cast<std::size_t>(end - text.data()));
    return text;
}

std::string printed(unsigned long long number, const std::string& message) {
    char text[200];
    const int length =
        std::snprintf(text, sizeof text, "Error in line %llu:  %s\a\n", number, message.c_str());
    return {text, static_cast<std::size_t>(length)};
}

// Every count of digits from 1 to 20 at its edges, and messages of every length around the
// words they are copied in.
TEST(FormatLineError, IsPrintfsFormatAtEveryDigitCountAndMessageLength) {
    std::vector<unsigned long long> numbers{0, std::numeric_limits<unsigned long long>::max()};
    for (unsigned long long power = 1; power <= 10000000000000000000ULL; power *= 10) {
        numbers.insert(numbers.end(), {power - 1, power, power + 1, 7 * power + 3});
        // Multiplying 10^19 by ten wraps below the loop's bound in 64 bits, so without this break
        // the loop would go on.
        if (power == 10000000000000000000ULL) {
            break;
        }
    }
    const std::string text = "Latitude must be 7 characters, longitude 8 and more text";
    for (const unsigned long long number : numbers) {
        for (std::size_t length = 0; length <= text.size(); ++length) {
            const std::string message = text.substr(0, length);
            ASSERT_EQ(formatted(number, message), printed(number, message)) << number;
        }
    }
}

} // namespace
} // namespace tarvek
