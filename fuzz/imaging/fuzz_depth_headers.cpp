// The header readers of the depth rule, the Exif reader and the JPEG frame reader behind the
// decoding budget over arbitrary bytes, under every format (the sniffer's choice and each of
// the others).
#include "imaging/ImageFormat.h"
#include "imaging/JpegExif.h"
#include "imaging/JpegFrame.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const lmx::ImageFormat sniffed = lmx::detectImageFormat(bytes);
    (void)lmx::storedDepth(bytes, sniffed);
    for (int f = int(lmx::ImageFormat::Unknown); f <= int(lmx::kLastImageFormat); ++f) {
        const int depth = lmx::storedDepth(bytes, lmx::ImageFormat(f));
        if (depth != -1 && depth != 1 && depth != 4 && depth != 8 && depth != 16 && depth != 24 &&
            depth != 32)
            std::abort();
    }
    const lmx::JpegExif exif = lmx::JpegExif::read(bytes);
    if (exif.orientation < 1 || exif.orientation > 8)
        std::abort();
    if (!exif.thumbnail.isEmpty() &&
        (exif.thumbnail.data() < bytes.constData() ||
         exif.thumbnail.data() + exif.thumbnail.size() > bytes.constData() + bytes.size()))
        std::abort();
    (void)lmx::JpegExif::hasEndAfterScan(bytes, exif.firstScan);
    if (const std::optional<lmx::JpegFrame> frame = lmx::JpegFrame::read(bytes)) {
        // At most 255 components of 65535 x 65535 samples, each padded to 4 x 8 per side.
        const qint64 bytesUsed = frame->coefficientBytes();
        if (bytesUsed < 0 || bytesUsed > 255 * qint64(65536 + 32) * (65536 + 32) * 2)
            std::abort();
        if (frame->progressive && !frame->multiScan)
            std::abort();
    }
    return 0;
}
