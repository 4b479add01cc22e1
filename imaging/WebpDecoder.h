#pragma once

#include "imaging/ImageDecoder.h"

#include <QByteArrayView>

namespace lmx {

// WebP through libwebp: still pictures decoded straight at the reduced size, an animation by
// its first frame on its canvas, turned upright by the orientation of its Exif chunk.
class WebpDecoder
{
public:
    // 32 when the picture has an alpha channel, else 24; -1 when the header cannot be read.
    static int storedDepth(QByteArrayView data);
    // The upright picture, covering the fitted size of `boundingSide` (whole when 0); fullSize
    // and depth filled in. A null image when the file is broken or would pass the budget.
    static ImageDecoder::Result decode(QByteArrayView data, int boundingSide, qint64 budgetBytes);
    // What decode() will hold besides the file's bytes, from the headers at the start of `head`;
    // -1 when they cannot be read there.
    static qint64 decodingBytes(QByteArrayView head, int boundingSide);
};

} // namespace lmx
