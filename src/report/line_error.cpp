#include "report/line_error.hpp"

#include "console/console.hpp"
#include "decimal/fixed_decimal.hpp"
#include "report/process.hpp"

#include <algorithm>
#include <cstring>

namespace tarvek {
namespace {

// The digits of the largest line number, and the longest message put together on the stack.
constexpr std::size_t line_number_digits = 20;
constexpr std::size_t message_bytes = 64;

constexpr char before[] = "Error in line ";
constexpr char between[] = ":  ";
constexpr char after[] = "\a\n";
static_assert(sizeof before + line_number_digits + sizeof between + sizeof after - 3 <=
                  line_error_frame_bytes,
              "a line's message needs more room than it asks for");

} // namespace

char* format_line_error(char* dest, unsigned long long line_number, const char* message,
                        std::size_t length) {
    // "Error in line %llu:  %s\a\n", put together by hand: a file of bad lines is all messages.
    char* out = std::copy(before, before + sizeof before - 1, dest);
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
    out = std::copy(message, message + length, out);
    return std::copy(after, after + sizeof after - 1, out);
}

void print_line_error(unsigned long long line_number, const char* message) {
    const std::size_t length = std::strlen(message);
    if (length > message_bytes) {
        char text[line_error_frame_bytes];
        // The frame alone: the message goes after it, whatever its length.
        const char* const end = format_line_error(text, line_number, "", 0) - (sizeof after - 1);
        err_printf("%.*s%s\a\n", static_cast<int>(end - text), text, message);
    } else {
        char text[line_error_frame_bytes + message_bytes];
        err_write(text, static_cast<std::size_t>(
                            format_line_error(text, line_number, message, length) - text));
    }
    error_flag = 1;
}

} // namespace tarvek
