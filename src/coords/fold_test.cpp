/*
 * Checks the folding map on single bytes through fold_char, then in-place folding of whole strings
 * through fold_args.
 */
#include "coords/fold.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tarvek {
namespace {

TEST(FoldChar, FoldsLettersAndTableBytesOnly) {
    struct Case {
        unsigned char in;
        unsigned char out;
    };
    // 0x90 is what 0x82 folds to and must itself stay put; 0x7F is the last byte before the
    // table's range begins.
    const Case cases[] = {
        {'a', 'A'},   {'z', 'Z'},   {'N', 'N'},   {'5', '5'},   {' ', ' '},   {':', ':'},
        {'/', '/'},   {0x00, 0x00}, {0x82, 0x90}, {0x85, 'A'},  {0xA0, 'A'},  {0x91, 0x92},
        {0x94, 0x99}, {0xED, 'O'},  {0x81, 0x9A}, {0x87, 0x80}, {0xA4, 0xA5}, {0x98, 'Y'},
        {0xE1, 0xE1}, {0x90, 0x90}, {0xF8, 0xF8}, {0xFF, 0xFF}, {0x7F, 0x7F},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fold_char(c.in), c.out) << "byte " << int(c.in);
    }
}

TEST(FoldArgs, FoldsEveryArgumentInPlace) {
    std::string program = "./tarvek", file = "coord.txt", sw = "/c";
    // The pointers lead into the strings' own writable buffers, so the folded text shows up in the
    // strings themselves.
    char* args[] = {program.data(), file.data(), sw.data()};
    fold_args(3, args);
    EXPECT_EQ(program, "./TARVEK");
    EXPECT_EQ(file, "COORD.TXT");
    EXPECT_EQ(sw, "/C");
}

} // namespace
} // namespace tarvek
