#include "imaging/JpegFrame.h"

#include "imaging/JpegSegments.h"
#include "platform/ByteReader.h"

#include <algorithm>

namespace lmx {

std::optional<JpegFrame> JpegFrame::read(QByteArrayView jpeg)
{
    ByteReader r(jpeg, true);
    bool ok = true;
    if (r.u16(0, ok) != 0xFFD8 || !ok)
        return std::nullopt;
    std::optional<JpegFrame> frame;
    bool scanFound = false;
    const JpegSegments::End end =
        JpegSegments::walk(jpeg, [&](std::uint8_t marker, qsizetype pos, int length) {
            if (!r.has(pos + 2, length)) {
                ok = false;
                return false;
            }
            if (JpegSegments::isFrameHeader(marker) && !frame) {
                JpegFrame f;
                f.progressive =
                    marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
                const int height = r.u16(pos + 5, ok);
                const int width = r.u16(pos + 7, ok);
                const int count = r.u8(pos + 9, ok);
                if (!ok || length < 8 + 3 * count) {
                    ok = false;
                    return false;
                }
                f.size = QSize(width, height);
                for (int c = 0; c < count; ++c) {
                    const auto factors = r.u8(pos + 11 + 3 * c, ok);
                    Component component;
                    component.h = std::clamp(factors >> 4, 1, 4);
                    component.v = std::clamp(factors & 0x0F, 1, 4);
                    f.components.push_back(component);
                }
                f.multiScan = f.progressive;
                frame = std::move(f);
            } else if (marker == JpegSegments::kStartOfScan) {
                const auto inScan = r.u8(pos + 4, ok);
                if (!frame || !ok) {
                    ok = false;
                    return false;
                }
                if (inScan < frame->components.size())
                    frame->multiScan = true;
                scanFound = true;
                return false;
            }
            return true;
        });
    if (scanFound)
        return frame;
    if (!ok || end == JpegSegments::End::EndOfImage || end == JpegSegments::End::Malformed)
        return std::nullopt;
    return frame;
}

qint64 JpegFrame::coefficientBytes() const
{
    if (!multiScan || components.empty())
        return 0;
    int hMax = 1, vMax = 1;
    for (const Component& c : components) {
        hMax = std::max(hMax, c.h);
        vMax = std::max(vMax, c.v);
    }
    auto blocks = [](qint64 pixels, int factor, int maxFactor, int padTo) {
        // For 100 pixels, factor 2 of at most 2: (200 + 15) / 16 = 13 blocks, padded to 14.
        const qint64 n = (pixels * factor + 8 * maxFactor - 1) / (8 * maxFactor);
        return (n + padTo - 1) / padTo * padTo;
    };
    constexpr qint64 kBytesPerBlock = 64 * 2;
    qint64 total = 0;
    for (const Component& c : components)
        total += blocks(size.width(), c.h, hMax, c.h) * blocks(size.height(), c.v, vMax, c.v) *
                 kBytesPerBlock;
    return total;
}

} // namespace lmx
