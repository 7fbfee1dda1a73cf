/*
 * Checks the code page 437 table against the C library's iconv, byte by byte, then the console
 * form of whole texts against written-out expectations. The table is compared as UTF-16 for all
 * 256 bytes and as UTF-8 for the upper half. The last test covers builds without a Windows
 * console, where both console functions must decline whatever kind of descriptor they get.
 */
#include "console/cp437.hpp"
#include "console/windows_console.hpp"

#include <gtest/gtest.h>

#include <iconv.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace tarvek {
namespace {

// The C library's own code page 437 converter, an account of the table made apart from it.
std::string iconv_from_cp437(unsigned char byte, const char* to) {
    const iconv_t converter = iconv_open(to, "CP437");
    EXPECT_NE(converter, reinterpret_cast<iconv_t>(-1)) << "no CP437 converter for " << to;
    char in[1] = {static_cast<char>(byte)};
    char out[8] = {};
    char* in_next = in;
    char* out_next = out;
    std::size_t in_left = sizeof in;
    std::size_t out_left = sizeof out;
    EXPECT_NE(iconv(converter, &in_next, &in_left, &out_next, &out_left), static_cast<size_t>(-1));
    iconv_close(converter);
    // iconv has moved out_next past what it wrote, so the length comes from the pointers and byte
    // 0 keeps its two zero bytes.
    return std::string(out, out_next);
}

TEST(Cp437, EveryByteIsTheCharacterTheCLibrarySays) {
    for (unsigned byte = 0; byte < 256; ++byte) {
        const std::string utf16 = iconv_from_cp437(static_cast<unsigned char>(byte), "UTF-16LE");
        ASSERT_EQ(utf16.size(), 2u) << "byte " << byte;
        // Low byte first: 0xF8 gives B0 00, hence 0x00B0. The unsigned casts keep a byte above
        // 0x7F from sign-extending over the high half.
        const auto expected = static_cast<char16_t>(static_cast<unsigned char>(utf16[0]) |
                                                    static_cast<unsigned char>(utf16[1]) << 8);
        EXPECT_EQ(cp437_to_unicode(static_cast<unsigned char>(byte)), expected) << "byte " << byte;
        if (byte >= 0x80) {
            EXPECT_EQ(cp437_upper_utf8[byte - 0x80],
                      iconv_from_cp437(static_cast<unsigned char>(byte), "UTF-8"))
                << "byte " << byte;
        }
    }
}

TEST(Cp437, OwnTextsAsAWindowsConsoleShowsThem) {
    struct Case {
        std::string text;
        std::u16string shown;
    };
    // "\xb3" stands apart from "FROM" because a hex escape would take the F as another digit. The
    // last case passes its length, since it begins with a zero byte.
    const Case cases[] = {
        {"", u""},
        {"\n", u"\r\n"},
        {"\xda\xc4\xc4\xbf\n", u"┌──┐\r\n"},
        {"\xb3"
         "FROM\xb3\n",
         u"│FROM│\r\n"},
        {"\xc0\xc4\xd9\n", u"└─┘\r\n"},
        {"     309.8\xf8\n", u"     309.8°\r\n"},
        {"are given in a 360\xf8 circle", u"are given in a 360° circle"},
        {std::string("\x00\x7f\x80\xff", 4), std::u16string(u"\u0000\u007f\u00c7\u00a0", 4)},
    };
    for (const Case& c : cases) {
        // Room for 2 units a byte: the longest text, 26 bytes, needs at most 52.
        char16_t out[64];
        char16_t* const end = cp437_to_console_utf16(c.text.data(), c.text.size(), out);
        EXPECT_EQ(std::u16string(out, end), c.shown) << c.text;
    }
}

// Here no stream is a Windows console, a terminal included: the caller writes every text itself.
TEST(WindowsConsole, NoneHere) {
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    for (const int fd : {0, 1, 2, pipe_ends[0], pipe_ends[1], fileno(file)}) {
        EXPECT_FALSE(stream_is_windows_console(fd)) << "fd " << fd;
        EXPECT_EQ(write_own_text_to_console(fd, "\xf8", 1), 0u) << "fd " << fd;
    }
    std::fclose(file);
    close(pipe_ends[0]);
    close(pipe_ends[1]);
}

} // namespace
} // namespace tarvek
