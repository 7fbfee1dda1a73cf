// Fuzzes the DOS text-mode reader against a plain model of it: a Ctrl-Z ends the file, a
// carriage return before a line feed is dropped, and lines come in pieces of at most 159
// characters, the newline kept when it fits. The first input byte may choose a run of padding
// before the rest, so that the reader's block boundaries fall among the fuzzed bytes.
#include "driver/text_file.hpp"
#include "temp_input.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr std::size_t line_bytes = 160;

// The bytes the reader hands out: up to a Ctrl-Z, without a carriage return before a line feed.
std::string model_text(const std::string& bytes) {
    const std::string text = bytes.substr(0, bytes.find('\x1a'));
    std::string kept;
    std::size_t from = 0;
    for (std::size_t cr; (cr = text.find("\r\n", from)) != std::string::npos; from = cr + 1) {
        kept.append(text, from, cr - from);
    }
    kept.append(text, from);
    return kept;
}

// The length of the line piece that starts at at: up to 159 characters, through a newline.
std::size_t model_piece(const std::string& kept, std::size_t at) {
    const std::size_t length = std::min(line_bytes - 1, kept.size() - at);
    const void* newline = std::memchr(kept.data() + at, '\n', length);
    return newline == nullptr
               ? length
               : static_cast<std::size_t>(static_cast<const char*>(newline) - kept.data()) - at + 1;
}

// A power of two bytes, less up to 15, of ordinary text; none for most choices.
std::string padding(std::uint8_t choice) {
    const unsigned power = choice & 15u;
    if (power == 0 || power > 6) {
        return {};
    }
    static const std::string longest = [] {
        std::string pad(std::size_t{1} << 17, 'p');
        for (std::size_t i = 62; i + 1 < pad.size(); i += 64) {
            pad[i] = '\r';
            pad[i + 1] = '\n';
        }
        return pad;
    }();
    return longest.substr(0, (std::size_t{1} << (11 + power)) - (choice >> 4));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::make_temp_input();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string bytes =
        padding(data[0]) + std::string(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::FILE* file = std::fopen(fuzz::input_path.c_str(), "wb");
    if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
        std::fclose(file) != 0) {
        std::abort();
    }

    const std::string kept = model_text(bytes);
    tarvek::TextFile reader;
    if (reader.open(fuzz::input_path.c_str()) != tarvek::TextFile::OpenStatus::opened) {
        std::abort();
    }
    // On the heap and of the program's size, so that an overrun is caught.
    char* buffer = static_cast<char*>(std::malloc(line_bytes));
    std::size_t at = 0;
    tarvek::TextFile::ReadStatus status;
    while ((status = reader.read_line(buffer, line_bytes)) == tarvek::TextFile::ReadStatus::line) {
        if (at >= kept.size()) {
            std::fprintf(stderr, "a line read past the end of the text\n");
            std::abort();
        }
        // Bytes after a NUL are out of sight of every caller; compare what they see.
        const std::size_t piece = model_piece(kept, at);
        const void* nul = std::memchr(kept.data() + at, '\0', piece);
        const std::size_t seen =
            nul == nullptr
                ? piece
                : static_cast<std::size_t>(static_cast<const char*>(nul) - kept.data()) - at;
        if (std::strlen(buffer) != seen || std::memcmp(buffer, kept.data() + at, seen) != 0) {
            std::fprintf(stderr, "the line at byte %zu differs from the model\n", at);
            std::abort();
        }
        at += piece;
    }
    std::free(buffer);
    if (status != tarvek::TextFile::ReadStatus::end || at != kept.size() || !reader.close()) {
        std::fprintf(stderr, "reading ended at byte %zu of %zu\n", at, kept.size());
        std::abort();
    }
    return 0;
}
