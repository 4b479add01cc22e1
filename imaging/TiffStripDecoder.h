#pragma once

#include "imaging/ImageDecoder.h"

#include <QByteArrayView>

namespace lmx {

// A strip-based TIFF reduced while libtiff reads it row by row: RGB (with or without an
// unassociated alpha) and grey of 8 or 16 bits, stored upright, in any compression libtiff reads
// by rows. Others (tiled, planes apart, palette, CMYK, YCbCr, turned, premultiplied alpha) are
// not for this reader: a null image, and Qt's reader decodes them whole.
class TiffStripDecoder
{
public:
    // The first page fitted into boundingSide (> 0), never enlarged; fullSize filled in, depth
    // left to the caller. A null image also when the file is broken or the decode would pass
    // the budget. pausePoint, when given, is called before each row.
    static ImageDecoder::Result decode(QByteArrayView data, int boundingSide, qint64 budgetBytes,
                                       const ImageDecoder::PausePoint& pausePoint = {});
};

} // namespace lmx
