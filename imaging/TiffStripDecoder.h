#pragma once

#include "imaging/ImageDecoder.h"

#include <QByteArrayView>
#include <QIODevice>

namespace lmx {

// A TIFF reduced while libtiff reads it row by row, or a row of tiles at a time: RGB (with or
// without an unassociated alpha) and grey of 8 or 16 bits, stored upright, in any compression
// libtiff reads. Others (planes apart, palette, CMYK, YCbCr, turned, premultiplied alpha, tiles
// not a multiple of 16 pixels) are not for this reader: a null image, and Qt's reader decodes
// them whole.
class TiffStripDecoder
{
public:
    // The first page fitted into boundingSide (> 0), never enlarged; fullSize and depth filled
    // in. A null image also when the file is broken or the decode would pass the budget.
    // pausePoint, when given, is called before each row.
    static ImageDecoder::Result decode(QByteArrayView data, int boundingSide, qint64 budgetBytes,
                                       const ImageDecoder::PausePoint& pausePoint = {});
    // The same read from the file a strip (or a tile) at a time, for a file that holds one picture
    // and nothing that could make it a camera's raw file; a null image for any other.
    static ImageDecoder::Result decodeFile(QIODevice& file, int boundingSide, qint64 budgetBytes,
                                           const ImageDecoder::PausePoint& pausePoint = {});
    // What a decode will hold besides the bytes read whole, from the TIFF's first directory in
    // `file`; -1 when this reader would not take the picture. fromFile: decodeFile() takes it,
    // nothing is read whole.
    static qint64 workingBytes(QIODevice& file, int boundingSide, bool* fromFile);
    // storedDepth() of the TIFF in `file` from its first directory wherever it lies, without
    // reading the file whole; -1 when it cannot be read.
    static int storedDepth(QIODevice& file);
};

} // namespace lmx
