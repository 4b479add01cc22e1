#pragma once

#include <cstdint>

namespace lmx::metafileprotocol {

// The helper ("lumarex-metafile wmf|emf MAX_BYTES") reads the metafile on standard input and
// answers on standard output with this header and then width * height ARGB32 premultiplied pixels
// in the machine's byte order, row by row without padding. Any other answer, or an exit other than
// 0, is a failure.
constexpr char kMagic[8] = {'L', 'M', 'X', 'M', 'E', 'T', 'A', '1'};

struct Header
{
    char magic[8];
    std::uint32_t width;
    std::uint32_t height;
};
static_assert(sizeof(Header) == 16);

// Larger than any sensible picture; a header asking for more is not taken at its word.
constexpr int kMaxSide = 16384;

} // namespace lmx::metafileprotocol
