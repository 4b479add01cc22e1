#pragma once

#include <QByteArrayView>
#include <QSize>

#include <optional>
#include <vector>

namespace lmx {

// A JPEG's frame header and what it makes a decoder hold, read without decoding.
struct JpegFrame
{
    struct Component
    {
        int h = 1; // sampling factors, 1..4
        int v = 1;
    };

    QSize size;
    bool progressive = false;
    // The decoder keeps every DCT coefficient of the whole picture in memory: progressive
    // files and files whose first scan holds only some of the components.
    bool multiScan = false;
    std::vector<Component> components;

    // nullopt when no frame header can be read before the first scan.
    static std::optional<JpegFrame> read(QByteArrayView jpeg);

    // Bytes of the whole-picture coefficient buffer (2 bytes per coefficient, blocks padded
    // as the decoder pads them); 0 for a single-scan file, which is decoded a band at a time.
    qint64 coefficientBytes() const;
};

} // namespace lmx
