#pragma once

#include "imaging/ImageDecoder.h"

#include <QByteArrayView>

namespace lmx {

// HEIC/HEIF and AVIF through libheif, which applies the file's rotation, mirroring and crop.
// A reduced decode uses the file's own thumbnail when it is large enough: the codecs have no
// scaled decode.
class HeifDecoder
{
public:
    // 32 with an alpha channel or more than 8 bits a sample, else 24 (a grey picture cannot be
    // told from the handle without decoding); -1 when the container cannot be read.
    static int storedDepth(QByteArrayView data);
    static ImageDecoder::Result decode(QByteArrayView data, ImageFormat format, int boundingSide,
                                       qint64 budgetBytes);
    // What decode() will hold besides the file's bytes: its thumbnail's decode where that is
    // used, else the picture's; -1 when the container cannot be read.
    static qint64 decodingBytes(QByteArrayView data, int boundingSide);
};

} // namespace lmx
