#include "report/printed_line.hpp"

#include "console/console.hpp"
#include "decimal/fixed_decimal.hpp"
#include "report/process.hpp"
#include "report/report.hpp"

#include <algorithm>
#include <cstring>

namespace tarvek {
namespace {

// The digits of the largest line number, and the longest message put together in place.
constexpr std::size_t line_number_digits = 20;
constexpr std::size_t message_bytes = 64;

} // namespace

void print_line_error(unsigned long long line_number, const char* message) {
    // "Error in line %llu:  %s\a\n", put together by hand: a file of bad lines is all messages.
    constexpr char before[] = "Error in line ";
    constexpr char between[] = ":  ";
    constexpr char after[] = "\a\n";
    char text[sizeof before + line_number_digits + sizeof between + message_bytes + sizeof after];
    char* out = std::copy(before, before + sizeof before - 1, text);
    char digits[line_number_digits];
    char* first = digits + sizeof digits;
    // Two digits a step: a line number takes half as many divisions.
    while (line_number >= 100) {
        first -= 2;
        std::memcpy(first, &digit_pairs[2 * (line_number % 100)], 2);
        line_number /= 100;
    }
    if (line_number >= 10) {
        first -= 2;
        std::memcpy(first, &digit_pairs[2 * line_number], 2);
    } else {
        *--first = static_cast<char>('0' + line_number);
    }
    out = std::copy(first, digits + sizeof digits, out);
    out = std::copy(between, between + sizeof between - 1, out);
    const std::size_t length = std::strlen(message);
    if (length > message_bytes) {
        err_printf("%.*s%s\a\n", static_cast<int>(out - text), text, message);
    } else {
        out = std::copy(message, message + length, out);
        out = std::copy(after, after + sizeof after - 1, out);
        err_write(text, static_cast<std::size_t>(out - text));
    }
    error_flag = 1;
}

bool PrintedLine::result(const PairReading& pair) {
    print_result(pair);
    return true;
}

} // namespace tarvek
