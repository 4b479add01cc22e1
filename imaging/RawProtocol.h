#pragma once

#include <cstdint>

// What the raw preview helper (tools/lumarex-raw) answers: one fixed block on its standard
// output for the file it read on its standard input. It says where the file's own preview lies
// and how it is stored; the program takes the bytes from its own copy of the file, so the
// helper's answer can point at nothing but those bytes. Built together with the program.
namespace lmx::rawprotocol {

inline constexpr char kMagic[8] = {'L', 'M', 'X', 'R', 'A', 'W', '1', '\0'};

enum class Kind : std::uint32_t { None = 0, Jpeg = 1, Rgb8 = 2 };

struct Answer
{
    char magic[8];
    std::uint32_t kind;
    std::int32_t flip;    // LibRaw's orientation code
    std::uint64_t offset; // of the preview in the file
    std::uint64_t length; // its bytes
    std::int32_t width;   // the camera's picture, as stored
    std::int32_t height;
    std::int32_t thumbWidth; // the preview's pixels (an 8-bit RGB preview's size)
    std::int32_t thumbHeight;
};

} // namespace lmx::rawprotocol
