#pragma once

#include "imaging/ImageDecoder.h"

#include <QIODevice>

namespace lmx {

// A PNG reduced while libpng reads it row by row: a decode holds a few rows of the picture
// and the sums of its reduced rows, never the whole picture, whatever its size. Colours come
// out as Qt's reader gives them (palette, grey and transparency expanded, no gamma applied)
// and are averaged over the area of each reduced pixel.
class PngRowDecoder
{
public:
    // The picture read from `device` (at its signature), fitted into boundingSide (> 0) and
    // never enlarged; fullSize filled in, depth left to the caller. A null image when the
    // file is broken or cut short or the decode would pass the budget. pausePoint, when given,
    // is called before each piece of input is read.
    static ImageDecoder::Result decode(QIODevice& device, int boundingSide, qint64 budgetBytes,
                                       const ImageDecoder::PausePoint& pausePoint = {});
};

} // namespace lmx
