// Where the main thread cuts a file for the workers: every range must start where the one-thread
// reader starts a piece, so that the pieces of all chunks, in order, are the reader's pieces.
// The file comes from a scripted source whose reads at an offset come short, so that each
// cut is found through several reads.
#include "batch/chunk.hpp"
#include "batch/range_cutter.hpp"
#include "input/text_file.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace tarvek {
namespace {

// A regular file's bytes: read in order by the reader, at any offset by the cutter and the
// worker, at most most_at_once bytes a read.
struct Source {
    std::string bytes;
    std::size_t most_at_once;
    std::size_t next = 0;

    static long read(void* context, unsigned char* buffer, std::size_t size) {
        auto& source = *static_cast<Source*>(context);
        const long got = read_at(context, buffer, size, static_cast<long long>(source.next));
        source.next += static_cast<std::size_t>(got);
        return got;
    }
    static long read_at(const void* context, unsigned char* buffer, std::size_t size,
                        long long offset) {
        const auto& source = *static_cast<const Source*>(context);
        const auto at = static_cast<std::size_t>(offset);
        if (at >= source.bytes.size()) {
            return 0;
        }
        const std::size_t take = std::min({size, source.most_at_once, source.bytes.size() - at});
        std::memcpy(buffer, source.bytes.data() + at, take);
        return static_cast<long>(take);
    }
};

using Pieces = std::vector<std::string>;

std::unique_ptr<TextFile> open(Source& source) {
    auto file = std::make_unique<TextFile>();
    file->open_source(Source::read, &source, false, static_cast<long long>(source.bytes.size()),
                      Source::read_at);
    return file;
}

// The pieces as the one-thread loop reads them.
Pieces reader_pieces(const std::string& bytes) {
    Source source{bytes, 65536};
    const auto file = open(source);
    Pieces pieces;
    char buffer[line_buffer_bytes];
    std::size_t length = 0;
    while (file->read_line(buffer, sizeof buffer, &length) == TextFile::ReadStatus::line) {
        pieces.emplace_back(buffer, length);
    }
    return pieces;
}

// The pieces of every chunk, cut and loaded as a threaded run cuts and loads them, with
// chunk_bytes set to bytes; each range starts where the last one ended and fits the memory a
// chunk has.
Pieces chunk_pieces(const std::string& bytes, std::size_t chunk, std::size_t most_at_once) {
    const std::size_t saved = chunk_bytes;
    chunk_bytes = chunk;
    Source source{bytes, most_at_once};
    const auto file = open(source);
    std::vector<char> stage(chunk_look_back() + 1);
    std::vector<char> text(chunk_text_bytes());
    RangeCutter cutter(*file, stage.data());
    Pieces pieces;
    long long end = 0;
    Chunk c;
    c.text = text.data();
    while (cutter.next(c)) {
        EXPECT_EQ(c.offset, end);
        EXPECT_LE(c.range, chunk_text_capacity() + 1);
        end = c.offset + static_cast<long long>(c.range);
        load_chunk(*file, c);
        for (std::size_t at = 0; at < c.size;) {
            const std::size_t take = piece_length(c.text + at, c.size - at, piece_chars);
            pieces.emplace_back(c.text + at, take);
            at += take;
        }
        EXPECT_FALSE(c.read_failed);
        if (c.ends_file) {
            break;
        }
    }
    chunk_bytes = saved;
    return pieces;
}

// Lines of every length around whole pieces, ending in CR LF or LF, with lone carriage
// returns inside them and at piece ends, and lines longer than any look-back.
std::string long_lines() {
    std::string bytes;
    int n = 0;
    for (const std::size_t length :
         {0, 1, 157, 158, 159, 160, 316, 317, 318, 319, 476, 477, 478, 2000, 5003, 12000}) {
        for (const char* end : {"\r\n", "\n", "\r\r\n"}) {
            std::string line(length, 'x');
            for (std::size_t at = 158; at < length; at += 159 + n % 3) {
                line[at] = '\r';
            }
            bytes += line + end;
            ++n;
        }
    }
    return bytes;
}

// Bytes dense with carriage returns, line feeds and long runs.
std::string dense(std::mt19937_64& random, std::size_t size) {
    const char alphabet[] = "ab \r\r\r\n\n\n\t";
    std::string bytes;
    while (bytes.size() < size) {
        if (random() % 40 == 0) {
            bytes += std::string(random() % 1200, 'x');
        }
        bytes += alphabet[random() % (sizeof alphabet - 1)];
    }
    return bytes;
}

TEST(CutPoints, EveryRangeStartsWhereTheReaderStartsAPiece) {
    std::mt19937_64 random(256);
    struct File {
        const char* what;
        std::string bytes;
    };
    std::string with_ctrl_z = dense(random, 20000);
    with_ctrl_z[12345] = '\x1a';
    std::string cr_before_ctrl_z = long_lines();
    cr_before_ctrl_z.insert(9000, "\r\x1a");
    const File files[] = {
        {"long lines", long_lines()},
        {"long lines, a carriage return last", long_lines() + std::string(318, 'y') + "\r"},
        {"dense", dense(random, 30000)},
        {"a Ctrl-Z in the middle", with_ctrl_z},
        {"a carriage return before a Ctrl-Z", cr_before_ctrl_z},
        {"zero bytes", std::string("a\0b\r\n\0\r", 7) + dense(random, 3000)},
    };
    for (const File& f : files) {
        const Pieces expected = reader_pieces(f.bytes);
        ASSERT_FALSE(expected.empty()) << f.what;
        for (const std::size_t chunk : {1, 158, 159, 160, 161, 200, 318, 319, 477, 1000, 4096}) {
            for (const std::size_t most_at_once : {std::size_t{1} << 20, std::size_t{97}}) {
                const Pieces got = chunk_pieces(f.bytes, chunk, most_at_once);
                const auto differ =
                    std::mismatch(got.begin(), got.end(), expected.begin(), expected.end());
                EXPECT_TRUE(got.size() == expected.size() && differ.first == got.end())
                    << f.what << ", chunks of " << chunk << " bytes, reads of " << most_at_once
                    << ": " << got.size() << " pieces against " << expected.size()
                    << ", the first differing is piece " << differ.first - got.begin();
            }
        }
    }
}

} // namespace
} // namespace tarvek
