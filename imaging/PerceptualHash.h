#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <bit>
#include <cstdint>
#include <optional>

namespace lmx {

// A picture's likeness in 64 bits: its luminance at 32x32, transformed by a DCT, and for each
// of the 8x8 lowest frequencies but the mean whether it lies above their median. Resizing,
// recompressing or converting a picture moves a few of its bits; another picture moves about
// half of them.
std::uint64_t perceptualHash(const QImage& image);
struct PictureSignature
{
    std::uint64_t hash = 0;
    QSize size; // of the whole picture
};
// Of a picture file, decoded only as large as the hash needs; nothing when it cannot be.
std::optional<PictureSignature> pictureSignatureOfFile(const QString& path);

// Pictures whose hashes differ in at most this many bits are taken for one picture.
inline constexpr int kNearDuplicateDistance = 8;

inline int hashDistance(std::uint64_t a, std::uint64_t b)
{
    return std::popcount(a ^ b);
}

} // namespace lmx
