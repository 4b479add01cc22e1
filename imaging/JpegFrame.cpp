/*
 * Walks the marker segments of a JPEG up to the first scan header, keeping the size and sampling
 * factors of the first frame header; no picture data is decoded. read() also settles multiScan,
 * which coefficientBytes() relies on to tell whether a whole-picture buffer is needed at all.
 */
#include "imaging/JpegFrame.h"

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
    qsizetype pos = 2;
    while (ok && r.has(pos, 4)) {
        if (r.u8(pos, ok) != 0xFF)
            return std::nullopt;
        const auto marker = r.u8(pos + 1, ok);
        if (marker == 0xFF) { // fill byte
            ++pos;
            continue;
        }
        // TEM, the restart markers and a repeated SOI have no length field, so only the two marker
        // bytes are skipped.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            pos += 2;
            continue;
        }
        if (marker == 0xD9)
            return std::nullopt;
        // The length counts its own two bytes but not the marker, hence the minimum of 2 here and
        // the step of 2 + length below.
        const auto length = r.u16(pos + 2, ok);
        if (!ok || length < 2 || !r.has(pos + 2, length))
            return std::nullopt;
        // C4, C8 and CC lie in the same range but are not frame headers.
        const bool frameHeader =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frameHeader && !frame) {
            JpegFrame f;
            f.progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
            const int height = r.u16(pos + 5, ok);
            const int width = r.u16(pos + 7, ok);
            const int count = r.u8(pos + 9, ok);
            // Eight fixed bytes plus three for each component: 17 for three components.
            if (!ok || length < 8 + 3 * count)
                return std::nullopt;
            f.size = QSize(width, height);
            for (int c = 0; c < count; ++c) {
                const auto factors = r.u8(pos + 11 + 3 * c, ok);
                Component component;
                // 0x21 gives h 2 and v 1. A zero is raised to 1, since coefficientBytes() divides
                // by these factors.
                component.h = std::clamp(factors >> 4, 1, 4);
                component.v = std::clamp(factors & 0x0F, 1, 4);
                f.components.push_back(component);
            }
            f.multiScan = f.progressive;
            frame = std::move(f);
        } else if (marker == 0xDA) {
            if (!frame)
                return std::nullopt;
            const auto inScan = r.u8(pos + 4, ok);
            if (!ok)
                return std::nullopt;
            if (inScan < frame->components.size())
                frame->multiScan = true;
            return frame;
        }
        pos += 2 + length;
    }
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
