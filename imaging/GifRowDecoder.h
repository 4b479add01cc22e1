#pragma once

#include "imaging/ImageDecoder.h"

#include <QIODevice>

namespace lmx {

// A GIF's first frame reduced while its LZW codes are read, row by row (interlaced rows in the
// order stored): a decode holds a piece of the file, the code table, a row and the reduced
// sums, never the whole picture. Colours come out as Qt's reader gives them (indices past the
// colour table white, the control block's transparent index transparent, pixels the codes leave
// out or that follow a code past the table black). A first frame that does not cover its logical
// screen exactly, or has no colour table, is not for this reader: a null image, and Qt decodes it.
class GifRowDecoder
{
public:
    // The first frame read from `device` (at its "GIF"), fitted into boundingSide (> 0), never
    // enlarged; fullSize filled in, depth left to the caller. A null image also when the file
    // ends inside the frame or the decode would pass the budget. pausePoint, when given,
    // is called before each piece of input is read.
    static ImageDecoder::Result decode(QIODevice& device, int boundingSide, qint64 budgetBytes,
                                       const ImageDecoder::PausePoint& pausePoint = {});
    // What a decode of the GIF at the start of `device` will hold, from its blocks up to the
    // first frame; -1 when this reader would not take it.
    static qint64 workingBytes(QIODevice& device, int boundingSide);
};

} // namespace lmx
