#include "report/line_error.hpp"

#include "base/words.hpp"
#include "console/console.hpp"
#include "decimal/fixed_decimal.hpp"
#include "report/process.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace tarvek {
namespace {

// The digits of the largest line number, and the longest message put together in one go.
constexpr std::size_t line_number_digits = 20;
constexpr std::size_t message_bytes = 64;

constexpr char before[] = "Error in line ";
constexpr char between[] = ":  ";
constexpr char after[] = "\a\n";
static_assert(sizeof before + line_number_digits + sizeof between + sizeof after - 3 <=
                  line_error_frame_bytes,
              "a line's message needs more room than it asks for");

// Line numbers below this take the digits of one word; larger ones two at a time.
constexpr unsigned long long word_line_numbers = 100000000;

// Puts the decimal digits of a line number of more than eight digits at out and returns their
// end.
[[gnu::noinline]] char* put_long_line_number(char* out, unsigned long long n) {
    char digits[line_number_digits];
    char* first = digits + sizeof digits;
    // Two digits a step: a line number takes half as many divisions.
    while (n >= 100) {
        first -= 2;
        std::memcpy(first, &digit_pairs[2 * (n % 100)], 2);
        n /= 100;
    }
    if (n >= 10) {
        first -= 2;
        std::memcpy(first, &digit_pairs[2 * n], 2);
    } else {
        *--first = static_cast<char>('0' + n);
    }
    return std::copy(first, digits + sizeof digits, out);
}

// Puts the decimal digits of n at out and returns their end; with fewer than eight digits it
// writes bytes past the end, which the text after the number covers.
char* put_line_number(char* out, unsigned long long n) {
    if (n >= word_line_numbers) [[unlikely]] {
        return put_long_line_number(out, n);
    }
    const std::uint64_t digits = fixed1_detail::digit_values(static_cast<std::uint32_t>(n));
    // The zeros before the first digit shown, the units always shown.
    const int zeros = std::countr_zero(digits | std::uint64_t{1} << 56) / 8;
    store_word(out, (digits >> (8 * zeros)) | 0x3030303030303030);
    return out + (8 - zeros);
}

// The message of print_line_error where it cannot be put together in place.
[[gnu::noinline]] void print_line_error_apart(unsigned long long line_number, const char* message,
                                              std::size_t length) {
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
}

// Copies length bytes of text in words of eight, the last overlapping the one before it: a
// message is a few words, with no call.
char* copy_text(char* out, const char* text, std::size_t length) {
    if (length < 8) {
        for (std::size_t i = 0; i < length; ++i) {
            out[i] = text[i];
        }
        return out + length;
    }
    for (std::size_t i = 0; i + 8 < length; i += 8) {
        std::memcpy(out + i, text + i, 8);
    }
    std::memcpy(out + length - 8, text + length - 8, 8);
    return out + length;
}

} // namespace

char* format_line_error(char* dest, unsigned long long line_number, const char* message,
                        std::size_t length) {
    // "Error in line %llu:  %s\a\n", put together by hand: a file of bad lines is all messages.
    std::memcpy(dest, before, sizeof before - 1);
    char* const digits_end = put_line_number(dest + (sizeof before - 1), line_number);
    std::memcpy(digits_end, between, sizeof between - 1);
    char* const end = copy_text(digits_end + (sizeof between - 1), message, length);
    std::memcpy(end, after, sizeof after - 1);
    return end + (sizeof after - 1);
}

void print_line_error(unsigned long long line_number, const char* message) {
    const std::size_t length = std::strlen(message);
    // Put together where it goes out: after the messages standard error holds, or after the
    // results where both streams go out together.
    char* const room =
        length <= message_bytes ? err_reserve(line_error_frame_bytes + length) : nullptr;
    if (room != nullptr) [[likely]] {
        err_commit(format_line_error(room, line_number, message, length));
    } else {
        print_line_error_apart(line_number, message, length);
    }
    error_flag = 1;
}

} // namespace tarvek
