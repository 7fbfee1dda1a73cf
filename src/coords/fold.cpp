/*
 * Builds the 256-byte folding map at compile time from ASCII arithmetic and a table of pairs, and
 * folds argument lists through the header's inline functions, which read that map.
 */
#include "coords/fold.hpp"

#include <array>

namespace tarvek {
namespace {

struct FoldPair {
    unsigned char byte;
    unsigned char becomes;
};

// Searched in this order; the first match wins.
constexpr std::array<FoldPair, 28> fold_table{{
    {0xA0, 0x41}, {0x85, 0x41}, {0xA6, 0x41}, {0x83, 0x41}, {0x86, 0x41}, {0x84, 0x41},
    {0x91, 0x92}, {0x82, 0x90}, {0x8A, 0x45}, {0x88, 0x45}, {0x89, 0x45}, {0xA1, 0x49},
    {0x8D, 0x49}, {0x8C, 0x49}, {0x8B, 0x49}, {0xA2, 0x4F}, {0x95, 0x4F}, {0xA7, 0x4F},
    {0x93, 0x4F}, {0x94, 0x99}, {0xED, 0x4F}, {0xA3, 0x55}, {0x97, 0x55}, {0x96, 0x55},
    {0x81, 0x9A}, {0x87, 0x80}, {0xA4, 0xA5}, {0x98, 0x59},
}};

constexpr std::array<unsigned char, 256> make_fold_map() {
    std::array<unsigned char, 256> map{};
    // The counter is an int because an unsigned char would wrap from 255 to 0 and never end the
    // loop.
    for (int c = 0; c < 256; ++c) {
        auto b = static_cast<unsigned char>(c);
        if (b >= 'a' && b <= 'z') {
            b = static_cast<unsigned char>(b - 'a' + 'A');
        } else if (b >= 0x80) {
            // A byte with no pair, such as 0x90, keeps its value. No replacement is itself a key,
            // so folding a text twice gives the same as once: 0x82 becomes 0x90 and stays there.
            for (const FoldPair& pair : fold_table) {
                if (pair.byte == b) {
                    b = pair.becomes;
                    break;
                }
            }
        }
        map[static_cast<std::size_t>(c)] = b;
    }
    return map;
}

} // namespace

// The whole byte range folded once, so that folding a text costs one load per byte.
constexpr std::array<unsigned char, 256> fold_map = make_fold_map();

void fold_args(int count, char** args) {
    for (int i = count - 1; i >= 0; --i) {
        fold_string(args[i]);
    }
}

} // namespace tarvek
