#pragma once

#include <QByteArrayView>

#include <cstdint>
#include <functional>

namespace lmx {

// Walks the marker segments of a JPEG after its start-of-image marker, skipping fill bytes
// and the markers that stand alone. Every segment with a length (the scan's header too) goes
// to `segment(marker, pos, length)`, `pos` at its 0xFF and `length` as stored (at least 2);
// the segment's bytes may run past the data, so the caller checks what it reads.
class JpegSegments
{
public:
    enum class End { DataEnded, EndOfImage, Malformed, Stopped };
    using Segment = std::function<bool(std::uint8_t marker, qsizetype pos, int length)>;

    static End walk(QByteArrayView jpeg, const Segment& segment);

    // A start-of-frame marker: the frame header that holds the size and the components.
    static bool isFrameHeader(std::uint8_t marker)
    {
        return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
               marker != 0xCC;
    }
    static constexpr std::uint8_t kStartOfScan = 0xDA;
};

} // namespace lmx
