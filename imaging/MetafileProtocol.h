#pragma once

#include <cstdint>

namespace lmx::metafileprotocol {

// The helper ("lumarex-metafile wmf|emf MAX_BYTES [SIDE]") reads the metafile on standard input
// and answers on standard output with this header and then width * height ARGB32 premultiplied
// pixels in the machine's byte order, row by row without padding. It draws the picture to fit
// in SIDE x SIDE (never larger than its own size; its own size without SIDE), never at its own
// size first; fullWidth x fullHeight is that own size. Any other answer, or an exit other than
// 0, is a failure.
constexpr char kMagic[8] = {'L', 'M', 'X', 'M', 'E', 'T', 'A', '2'};

struct Header
{
    char magic[8];
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t fullWidth;
    std::uint32_t fullHeight;
};
static_assert(sizeof(Header) == 24);

// Larger than any sensible picture; a header asking for more is not taken at its word.
constexpr int kMaxSide = 16384;

} // namespace lmx::metafileprotocol
