#include "input/text_file.hpp"

#include "support/dos_text.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace tarvek {
namespace {

// Writes bytes to a temporary file and reads it back with a 160-byte buffer, piece by piece as
// read_line hands them out, or in_place as read_piece_in_place does, each of its length.
std::vector<std::string> read_pieces(const std::string& bytes, bool in_place) {
    // Tests run as parallel processes, and builds side by side (the mutation leg's copies of
    // the tree) run the same tests at once: one file name per process and call.
    static int serial = 0;
    const auto path = std::filesystem::temp_directory_path() /
                      ("tarvek_text_file_" + std::to_string(getpid()) + "_" +
                       std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
                       std::to_string(++serial));
    std::ofstream(path, std::ios::binary) << bytes;
    TextFile file;
    EXPECT_EQ(file.open(path.string().c_str()), TextFile::OpenStatus::opened);
    std::vector<std::string> pieces;
    char buffer[160];
    TextFile::ReadStatus status;
    for (;;) {
        const char* text = buffer;
        std::size_t length = 0;
        status = in_place ? file.read_piece_in_place(buffer, sizeof buffer, text, length)
                          : file.read_line(buffer, sizeof buffer, &length);
        if (status != TextFile::ReadStatus::line) {
            break;
        }
        pieces.emplace_back(text, length);
    }
    EXPECT_EQ(status, TextFile::ReadStatus::end);
    EXPECT_TRUE(file.close());
    std::filesystem::remove(path);
    return pieces;
}

// The lines of bytes, as a program of C strings sees them: each piece up to its first zero.
std::vector<std::string> read_lines(const std::string& bytes) {
    std::vector<std::string> lines = read_pieces(bytes, false);
    for (std::string& line : lines) {
        line.resize(std::strlen(line.c_str()));
    }
    return lines;
}

using Lines = std::vector<std::string>;

TEST(TextFile, ReadsDosTextMode) {
    struct Case {
        const char* what;
        std::string bytes;
        Lines lines;
    };
    const Case cases[] = {
        {"empty", "", {}},
        {"line feeds", "a\nb\n", {"a\n", "b\n"}},
        {"carriage return before line feed dropped", "a\r\nb\r\n", {"a\n", "b\n"}},
        {"mixed endings", "a\r\nb\nc", {"a\n", "b\n", "c"}},
        {"lone carriage returns kept", "a\rb\r\r\n\r", {"a\rb\r\n", "\r"}},
        {"Ctrl-Z ends the file",
         "a\nb\x1a"
         "c\nd\n",
         {"a\n", "b"}},
        {"Ctrl-Z first",
         "\x1a"
         "a\n",
         {}},
        {"NUL bytes are data", std::string("a\0b\n", 4), {"a"}},
        // Regression: a read that leaves nothing to hand out (its CR held back) was taken as a
        // piece and read the byte before the block (the sanitizers of the fuzz build see it).
        {"only a carriage return", "\r", {"\r"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(read_lines(c.bytes), c.lines) << c.what;
    }
}

TEST(TextFile, LongLinesComeInPiecesOf159) {
    const std::string long_line(400, 'x');
    EXPECT_EQ(read_lines(long_line + "\n"),
              (Lines{std::string(159, 'x'), std::string(159, 'x'), std::string(82, 'x') + "\n"}));
    // A line of exactly 159 characters leaves its newline for the next read.
    EXPECT_EQ(read_lines(std::string(159, 'y') + "\r\nz\n"),
              (Lines{std::string(159, 'y'), "\n", "z\n"}));
}

TEST(TextFile, CarriageReturnAcrossABlockBoundaryIsStillDropped) {
    // 65,536-byte blocks: put the CR as the last byte of the first block.
    std::string bytes;
    while (bytes.size() + 100 < 65535) {
        bytes += std::string(99, 'q') + "\n";
    }
    bytes += std::string(65535 - bytes.size(), 'r');
    bytes += "\r\nend\r";
    const Lines lines = read_lines(bytes);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[lines.size() - 2].back(), '\n');
    EXPECT_NE(lines[lines.size() - 2][lines[lines.size() - 2].size() - 2], '\r');
    EXPECT_EQ(lines.back(), "end\r");
}

// The rules, with each line as the program's buffer shows it: up to its first zero byte.
std::vector<std::string> reference_lines(const std::string& bytes) {
    std::vector<std::string> lines = test_support::dos_pieces(bytes);
    for (std::string& l : lines) {
        l.resize(std::strlen(l.c_str()));
    }
    return lines;
}

// The text-mode translation against its rule, a byte at a time: buffers of every size up to
// 200, dense with carriage returns and line feeds or with a few, a pair of them at every place
// and at the end, runs of sixteen bytes without one among them.
TEST(DropCarriageReturns, DropsEachCarriageReturnBeforeALineFeed) {
    std::mt19937 random(13);
    for (int round = 0; round < 40000; ++round) {
        const std::size_t size = random() % 201;
        const unsigned sparse = 4 + (round % 2 == 0 ? 0 : random() % 60);
        std::vector<unsigned char> text(size);
        for (unsigned char& c : text) {
            const unsigned pick = random() % sparse;
            c = pick == 0 ? '\r' : pick == 1 ? '\n' : static_cast<unsigned char>(random() % 256);
        }
        std::vector<unsigned char> want;
        for (std::size_t i = 0; i < size; ++i) {
            if (!(text[i] == '\r' && i + 1 < size && text[i + 1] == '\n')) {
                want.push_back(text[i]);
            }
        }
        std::vector<unsigned char> got = text;
        got.resize(drop_carriage_returns(got.data(), size));
        ASSERT_EQ(got, want) << "round " << round;
    }
}

// The piece rule's quick looks at a short line and a usual one against the rule itself: one or
// two newlines at every place of the first 40 characters, among bytes of every value, with
// every room and size around a word and a usual line.
TEST(PieceLength, FindsTheFirstNewlineWhereAnyLineHasIt) {
    std::mt19937 random(34);
    for (std::size_t first = 0; first < 40; ++first) {
        for (std::size_t second = first; second < 41; ++second) {
            char text[48];
            for (char& c : text) {
                c = static_cast<char>(random() % 256);
                if (c == '\n') {
                    c = 'x';
                }
            }
            text[first] = '\n';
            text[second] = '\n';
            for (const std::size_t size : {1, 7, 8, 9, 33, 34, 48}) {
                for (const std::size_t room : {7, 8, 33, 34, 159}) {
                    const std::size_t want = std::min(size, room);
                    const void* newline = std::memchr(text, '\n', want);
                    const std::size_t expected =
                        newline != nullptr
                            ? static_cast<std::size_t>(static_cast<const char*>(newline) - text) + 1
                            : want;
                    ASSERT_EQ(piece_length(text, size, room), expected)
                        << first << " " << second << " " << size << " " << room;
                }
            }
        }
    }
}

// The piece of bytes not yet translated, translated as the reader hands it out, against the
// piece of the translated bytes: texts dense with carriage returns and line feeds, the room
// ending on every place around them, a usual line's among them.
TEST(TextModePieceLength, TakesThePieceOfTheTranslatedText) {
    std::mt19937 random(35);
    const char alphabet[] = "x\r\n";
    for (int round = 0; round < 20000; ++round) {
        std::string raw(1 + random() % 44, 'x');
        for (char& c : raw) {
            c = random() % 3 == 0 ? alphabet[random() % 3] : 'x';
        }
        // The reader never ends what it holds on a carriage return but at the end of the file.
        if (raw.back() == '\r' && random() % 2 == 0) {
            raw.back() = 'x';
        }
        std::vector<unsigned char> bytes(raw.begin(), raw.end());
        bytes.resize(drop_carriage_returns(bytes.data(), bytes.size()));
        const std::string translated(bytes.begin(), bytes.end());
        for (std::size_t room = 1; room <= 40; ++room) {
            const std::size_t take = text_mode_piece_length(raw.data(), raw.size(), room);
            std::string got = raw.substr(0, take);
            if (ends_in_return_newline(got.data(), take)) {
                got.erase(take - 2, 1);
            }
            const std::size_t want = piece_length(translated.data(), translated.size(), room);
            ASSERT_EQ(got, translated.substr(0, want)) << "round " << round << " room " << room;
            // Nor is a carriage return left behind whose line feed the next piece would take.
            ASSERT_FALSE(take > 0 && take < raw.size() && raw[take - 1] == '\r' &&
                         raw[take] == '\n')
                << "round " << round << " room " << room;
        }
    }
}

// Files of several 64 KiB blocks, dense with carriage returns, line feeds and long lines, so
// that every rule meets every block boundary.
TEST(TextFile, AgreesWithTheRulesOnRandomFiles) {
    std::mt19937_64 random(159);
    const char alphabet[] = "ab \r\r\n\n\n\t";
    for (int round = 0; round < 12; ++round) {
        std::string bytes;
        const std::size_t size = 65536 * (1 + random() % 3) + random() % 200 - 100;
        while (bytes.size() < size) {
            if (random() % 50 == 0) {
                bytes += std::string(random() % 400, 'x'); // runs past 159 characters
            }
            bytes += alphabet[random() % (sizeof alphabet - 1)];
        }
        // A carriage return and line feed astride the first block boundaries, and the end.
        for (std::size_t edge = 65536; edge + 1 < bytes.size(); edge += 65535) {
            bytes[edge - 1 + round % 2] = '\r';
            bytes[edge + round % 2] = round % 3 == 0 ? 'b' : '\n';
        }
        if (round % 5 == 0) {
            bytes.back() = '\r';
        }
        if (round % 3 == 0) {
            bytes[random() % bytes.size()] = '\x1a';
        }
        if (round % 4 == 1) {
            bytes[random() % bytes.size()] = '\0';
        }
        ASSERT_EQ(read_lines(bytes), reference_lines(bytes)) << "round " << round;
        // Where they lie in the block or read into the buffer, the same pieces.
        ASSERT_EQ(read_pieces(bytes, true), read_pieces(bytes, false)) << "round " << round;
    }
}

// Reads handed out as a pipe or terminal gives them: each chunk by one read, then the end or
// a read error. A read after a Ctrl-Z, the end or the error is a fault of its own.
struct Script {
    std::vector<std::string> chunks;
    bool error = false;
    std::size_t next = 0;
    bool finished = false;
    bool read_after_finish = false;
    int reads = 0;

    static long read(void* context, unsigned char* buffer, std::size_t size) {
        auto& script = *static_cast<Script*>(context);
        ++script.reads;
        if (script.finished) {
            script.read_after_finish = true;
        }
        if (script.next == script.chunks.size()) {
            script.finished = true;
            return script.error ? -1 : 0;
        }
        const std::string& chunk = script.chunks[script.next++];
        EXPECT_LE(chunk.size(), size);
        std::memcpy(buffer, chunk.data(), chunk.size());
        script.finished = chunk.find('\x1a') != std::string::npos;
        return static_cast<long>(chunk.size());
    }
};

TEST(TextFile, UsesEveryReadAsItComes) {
    struct Case {
        const char* what;
        Script script;
        Lines lines;
        TextFile::ReadStatus last;
    };
    const std::string piece(159, 'x');
    const Case cases[] = {
        {"a line in short reads, CR and LF in different reads",
         {{"30", "2513N\r", "\nb"}},
         {"302513N\n", "b"},
         TextFile::ReadStatus::end},
        {"a read of only a carriage return, its line feed in the next",
         {{"a\n", "\r", "\n", "\r"}},
         {"a\n", "\n", "\r"},
         TextFile::ReadStatus::end},
        {"a read error: the complete lines before it are kept, the cut one is not",
         {{"a\nb\n", "cd"}, true},
         {"a\n", "b\n"},
         TextFile::ReadStatus::error},
        {"a read error after a carriage return that waits for its successor",
         {{"a\n\r"}, true},
         {"a\n"},
         TextFile::ReadStatus::error},
        {"a read error right after a full 159-character piece",
         {{piece}, true},
         {piece},
         TextFile::ReadStatus::error},
        {"a Ctrl-Z ends the reading without another read",
         {{"a\r\n\x1a"
           "b\n"}},
         {"a\n"},
         TextFile::ReadStatus::end},
    };
    for (const Case& c : cases) {
        Script script = c.script;
        TextFile file;
        file.open_source(Script::read, &script, true);
        static int waits;
        waits = 0;
        file.set_wait_hook([](void*) { ++waits; });
        Lines lines;
        char buffer[160];
        TextFile::ReadStatus status;
        while ((status = file.read_line(buffer, sizeof buffer)) == TextFile::ReadStatus::line) {
            lines.emplace_back(buffer);
        }
        EXPECT_EQ(lines, c.lines) << c.what;
        EXPECT_EQ(status, c.last) << c.what;
        EXPECT_FALSE(script.read_after_finish) << c.what;
        // Output is written before every read that may wait.
        EXPECT_EQ(waits, script.reads) << c.what;
    }
}

TEST(TextFile, DirectoryIsAReadError) {
    TextFile file;
    if (file.open(std::filesystem::temp_directory_path().string().c_str()) !=
        TextFile::OpenStatus::opened) {
        GTEST_SKIP() << "this platform does not open directories as files";
    }
    char buffer[160];
    EXPECT_EQ(file.read_line(buffer, sizeof buffer), TextFile::ReadStatus::error);
}

} // namespace
} // namespace tarvek
