#pragma once

#include "imaging/ImageDecoder.h"

#include <QIODevice>

namespace lmx {

// A bitmap file reduced while it is read row by row: plain rows of 1, 4, 8, 16, 24 and 32 bits,
// bit fields of up to 8 bits a channel, and run lengths of 4 and 8 bits, stored bottom-up or
// top-down. A decode holds a piece of the file, a row and the sums of two reduced rows, never
// the whole picture. Colours come out as Qt's reader gives them (fields widened by a shift,
// palette indices past the palette black, alpha only where its reader takes it); pixels a run
// length stream skips or leaves out hold index 0. Others (header-less, core headers of OS/2
// 2.x, masks Qt reads otherwise) are not for this reader: a null image, and Qt decodes them.
class BmpRowDecoder
{
public:
    // The picture read from `device` (at its "BM"), fitted into boundingSide (> 0), never
    // enlarged; fullSize filled in, depth left to the caller. A null image also when the rows
    // end past the file or the decode would pass the budget. pausePoint, when given, is called
    // before each piece of input is read.
    static ImageDecoder::Result decode(QIODevice& device, int boundingSide, qint64 budgetBytes,
                                       const ImageDecoder::PausePoint& pausePoint = {});
    // What a decode of the bitmap at the start of `device` will hold, from its headers; -1 when
    // this reader would not take it.
    static qint64 workingBytes(QIODevice& device, int boundingSide);
};

} // namespace lmx
