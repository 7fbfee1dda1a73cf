// Fuzzes the DOS text-mode reader against a plain model of it: a Ctrl-Z ends the file, a
// carriage return before a line feed is dropped, and lines come in pieces of at most 159
// characters, the newline kept when it fits. The first input byte may choose a run of padding
// before the rest, so that the reader's block boundaries fall among the fuzzed bytes. The
// second chooses how the bytes arrive: in full reads or in short ones of random sizes, as from
// a pipe, and whether a read error comes after some byte; then every complete line before the
// error must still be handed out, and nothing may be read after a Ctrl-Z, the end or an error.
#include "input/text_file.hpp"
#include "support/dos_text.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr std::size_t line_bytes = 160;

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

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// The bytes as reads hand them out: whole requests, or short reads of sizes from a small
// generator, as a pipe gives them; then the end, or an error after error_at bytes.
struct Source {
    const std::string* bytes;
    std::size_t at = 0;
    std::uint32_t short_reads = 0; // 0 for full reads; else the generator's state
    std::size_t error_at = std::string::npos;
    bool done = false; // a Ctrl-Z, the end or the error was handed out

    static long read(void* context, unsigned char* buffer, std::size_t size) {
        auto& source = *static_cast<Source*>(context);
        if (source.done) {
            fail("a read after a Ctrl-Z, the end of the file or a read error");
        }
        const std::size_t stop = std::min(source.bytes->size(), source.error_at);
        if (source.at == stop) {
            source.done = true;
            return source.error_at == stop ? -1 : 0;
        }
        std::size_t give = std::min(size, stop - source.at);
        if (source.short_reads != 0) {
            source.short_reads = source.short_reads * 1103515245u + 12345u;
            give = std::min(give, std::size_t{1} + (source.short_reads >> 16) % 300);
        }
        std::memcpy(buffer, source.bytes->data() + source.at, give);
        if (std::memchr(buffer, '\x1a', give) != nullptr) {
            source.done = true;
        }
        source.at += give;
        return static_cast<long>(give);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const std::string bytes =
        padding(data[0]) + std::string(reinterpret_cast<const char*>(data) + 2, size - 2);
    Source source{&bytes};
    source.short_reads = (data[1] & 0x40u) != 0 ? data[1] | 1u : 0u;
    // The error position is drawn from the bytes themselves, so that it moves with them.
    if ((data[1] & 0x80u) != 0) {
        source.error_at =
            bytes.empty() ? 0 : (bytes.size() * 2654435761u + data[1]) % (bytes.size() + 1);
    }

    // What the reader may hand out: up to a Ctrl-Z, or up to the error, where a carriage
    // return still waiting for its successor and a piece not yet complete are lost.
    const std::size_t z = bytes.find('\x1a');
    const bool error =
        source.error_at != std::string::npos && (z == std::string::npos || z >= source.error_at);
    std::string kept;
    if (error) {
        std::string before = bytes.substr(0, source.error_at);
        if (!before.empty() && before.back() == '\r') {
            before.pop_back();
        }
        kept = test_support::dos_text(before);
        std::size_t complete = 0;
        while (complete < kept.size()) {
            const std::size_t piece = test_support::dos_piece(kept, complete);
            if (kept[complete + piece - 1] != '\n' && piece != line_bytes - 1) {
                break;
            }
            complete += piece;
        }
        kept.resize(complete);
    } else {
        kept = test_support::dos_text(bytes);
    }

    tarvek::TextFile reader;
    reader.open_source(Source::read, &source, source.short_reads != 0);
    // On the heap and of the program's size, so that an overrun is caught.
    char* buffer = static_cast<char*>(std::malloc(line_bytes));
    std::size_t at = 0;
    tarvek::TextFile::ReadStatus status;
    while ((status = reader.read_line(buffer, line_bytes)) == tarvek::TextFile::ReadStatus::line) {
        if (at >= kept.size()) {
            fail("a line read past the end of the text");
        }
        // Bytes after a NUL are out of sight of every caller; compare what they see.
        const std::size_t piece = test_support::dos_piece(kept, at);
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
    const auto expected =
        error ? tarvek::TextFile::ReadStatus::error : tarvek::TextFile::ReadStatus::end;
    if (status != expected || at != kept.size() || !reader.close()) {
        std::fprintf(stderr, "reading ended at byte %zu of %zu\n", at, kept.size());
        std::abort();
    }
    return 0;
}
