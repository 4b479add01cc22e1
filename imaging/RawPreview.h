#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QSize>

#include <optional>

namespace lmx {

// The picture a camera raw file carries for showing it: its embedded JPEG preview or
// uncompressed thumbnail, located by LibRaw in the lumarex-raw helper process (found beside the
// program or through LUMAREX_RAW_HELPER) and taken from the file's own bytes here. The raw data
// itself is never developed.
struct RawPreview
{
    QByteArray jpeg;     // the embedded JPEG, or
    QImage bitmap;       // the embedded 8-bit thumbnail (one of the two is set)
    QSize size;          // the camera's picture, upright
    int orientation = 1; // how the preview is turned upright, as Exif numbers it

    // Nothing when LibRaw does not know the file, it has no usable preview, or the preview
    // would pass the budget.
    static std::optional<RawPreview> read(QByteArrayView data, qint64 budgetBytes);
    // Whether LibRaw knows the file and finds a preview, without reading the preview.
    static bool hasPreview(QByteArrayView data);
};

} // namespace lmx
