// The piece rule: how the DOS program's read of a line cuts a text file into the lines it
// evaluates, in one place for the reader, which hands the pieces out one by one, and for the
// threads, which cut a file into ranges and their bytes into the same pieces. A piece is at
// most piece_chars characters, through the first newline among them; a carriage return before
// a line feed is no character (text mode); a Ctrl-Z ends the file.
#pragma once

#include "base/words.hpp"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tarvek {

// The buffer a line is read into, as the DOS program took it. A read of a line hands out at
// most piece_room of its buffer's bytes as characters, and a terminating zero: a longer line
// comes in pieces of piece_chars characters, each of them a line to the program.
constexpr std::size_t line_buffer_bytes = 160;
constexpr std::size_t piece_room(std::size_t buffer_bytes) {
    return buffer_bytes - 1;
}
constexpr std::size_t piece_chars = piece_room(line_buffer_bytes);

// The bytes past the end of text that pieces are cut from which a reader of its last piece may
// read: whoever holds such text keeps that many defined bytes behind it, so that a piece is
// scanned where it lies, in whole blocks, with no copy and no terminating zero.
constexpr std::size_t piece_slack_bytes = 80;

// The piece of a usual line: its 33 characters and the newline.
constexpr std::size_t usual_piece_chars = 34;

// Where the first newline is among the first want characters of text: its place, or want
// where there is none.
inline std::size_t first_newline(const char* text, std::size_t want) {
    // Nearly every line of a file is a usual line, and most others are short: word-wide looks
    // at their characters find the newline without a call.
    constexpr std::uint64_t newlines = 0x0A0A0A0A0A0A0A0A;
    constexpr std::size_t word_chars = 8;
    constexpr std::size_t usual_chars = usual_piece_chars - 1;
    if (want >= word_chars) {
        const std::uint64_t first = zero_byte_flags(load_word(text) ^ newlines);
        if (first != 0) {
            return static_cast<std::size_t>(first_flagged_byte(first));
        }
        // A usual line's newline, or its carriage return and newline.
        const std::size_t usual_newline =
            want > usual_chars && text[usual_chars] == '\n' ? usual_chars
            : want > usual_chars + 1 && text[usual_chars] == '\r' && text[usual_chars + 1] == '\n'
                ? usual_chars + 1
                : 0;
        if (usual_newline != 0) {
            std::uint64_t found = 0;
            for (std::size_t at = word_chars; at < 32; at += word_chars) {
                found |= zero_byte_flags(load_word(text + at) ^ newlines);
            }
            if (found == 0 && text[32] != '\n') {
                return usual_newline;
            }
        }
    }
    std::size_t at = 0;
#if defined(__SSE2__)
    // Lines of other lengths: sixteen characters a step, still without a call.
    constexpr std::size_t chunk_chars = 16;
    for (; at + chunk_chars <= want; at += chunk_chars) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
        const auto found =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('\n'))));
        if (found != 0) {
            return at + static_cast<std::size_t>(std::countr_zero(found));
        }
    }
#endif
    const void* newline = std::memchr(text + at, '\n', want - at);
    return newline != nullptr ? static_cast<std::size_t>(static_cast<const char*>(newline) - text)
                              : want;
}

// How much of text, which holds size characters, a read of a line takes: up to room
// characters, through the first newline among them. The one rule of a line piece, for the
// reader and for the threads that split its text into the same pieces.
inline std::size_t piece_length(const char* text, std::size_t size, std::size_t room) {
    const std::size_t want = size < room ? size : room;
    const std::size_t newline = first_newline(text, want);
    return newline < want ? newline + 1 : want;
}

// piece_length on bytes not yet translated from text mode, whose pieces the reader translates
// as it hands them out: a carriage return before the piece's newline is no character of it
// (ends_in_return_newline). The text a translation has left can still hold a carriage
// return and a newline, after a lone carriage return: piece_length is its rule.
inline std::size_t text_mode_piece_length(const char* text, std::size_t size, std::size_t room) {
    // The byte after room characters too: a newline they take along when a carriage return
    // stands before it.
    const std::size_t want = size < room + 1 ? size : room + 1;
    const std::size_t newline = first_newline(text, want);
    if (newline == want) {
        return size < room ? size : room;
    }
    return newline < room || (newline > 0 && text[newline - 1] == '\r') ? newline + 1 : room;
}

// Whether the piece of take bytes at text ends in a carriage return and a newline: in text
// mode, only its newline is read.
inline bool ends_in_return_newline(const char* text, std::size_t take) {
    return take >= 2 && text[take - 1] == '\n' && text[take - 2] == '\r';
}

constexpr unsigned char ctrl_z = 0x1A;

// Drops every carriage return that stands before a line feed among the size bytes of text,
// compacting in place, and returns the new size: the DOS text-mode translation of bytes that
// hold no Ctrl-Z, all at once, for text that is cut into pieces later. A carriage return at the
// end stays.
std::size_t drop_carriage_returns(unsigned char* text, std::size_t size);

// The last line feed among the size bytes of text, or nullptr.
inline const char* last_newline(const char* text, std::size_t size) {
    for (std::size_t at = size; at > 0; --at) {
        if (text[at - 1] == '\n') {
            return text + at - 1;
        }
    }
    return nullptr;
}

// The end of the last whole piece of translated text: through its last newline, then as many
// pieces of piece_chars as follow it.
inline std::size_t whole_pieces(const char* text, std::size_t size) {
    const char* newline = last_newline(text, size);
    const std::size_t line_start =
        newline != nullptr ? static_cast<std::size_t>(newline - text) + 1 : 0;
    return line_start + (size - line_start) / piece_chars * piece_chars;
}

// What the reader hands out of translated text that a failed read cut short: the whole pieces.
// It holds a carriage return that ends the bytes read until it sees the byte after it, and the
// failed read loses it with its piece: it cannot end one.
inline std::size_t pieces_before_failure(const char* text, std::size_t size) {
    if (size > 0 && text[size - 1] == '\r') {
        --size;
    }
    return whole_pieces(text, size);
}

// Where a range of range raw bytes that ends where a piece ends stops: a carriage return at its
// end takes the line feed after it (text[range], which must be readable) along, since the
// carriage return is no character and its piece runs on through the line feed.
inline std::size_t range_past_return(const unsigned char* text, std::size_t range) {
    return range + (range > 0 && text[range - 1] == '\r' && text[range] == '\n' ? 1 : 0);
}

// The cut in a line that starts at line_start and runs past end, whose raw bytes hold no
// carriage return before a line feed before end, so that its pieces are raw bytes: after the
// last whole piece at or before end. A cut at end between a carriage return and its line feed
// is none: the piece runs on through the line feed. The cut is then the piece before, if it lies
// after first, or else end + 1, past the line feed.
inline long long long_line_cut(long long line_start, long long first, long long end,
                               bool return_before_end, bool newline_at_end) {
    const auto piece = static_cast<long long>(piece_chars);
    const long long cut = line_start + (end - line_start) / piece * piece;
    if (cut == end && return_before_end && newline_at_end) {
        return cut - piece > first ? cut - piece : end + 1;
    }
    return cut;
}

} // namespace tarvek
