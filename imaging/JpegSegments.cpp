#include "imaging/JpegSegments.h"

#include "platform/ByteReader.h"

namespace lmx {

JpegSegments::End JpegSegments::walk(QByteArrayView jpeg, const Segment& segment)
{
    ByteReader r(jpeg, true);
    qsizetype pos = 2;
    while (r.has(pos, 2)) {
        bool ok = true;
        if (r.u8(pos, ok) != 0xFF)
            return End::Malformed;
        const std::uint8_t marker = r.u8(pos + 1, ok);
        if (marker == 0xFF) { // fill byte
            ++pos;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            pos += 2;
            continue;
        }
        if (marker == 0xD9)
            return End::EndOfImage;
        const int length = r.u16(pos + 2, ok);
        if (!ok)
            return End::DataEnded;
        if (length < 2)
            return End::Malformed;
        if (!segment(marker, pos, length))
            return End::Stopped;
        pos += 2 + length;
    }
    return End::DataEnded;
}

} // namespace lmx
