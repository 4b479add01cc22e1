#pragma once

#include <QByteArrayView>

namespace lmx {

// Picture formats told apart by their first bytes, whatever the file is called.
enum class ImageFormat { Unknown, Bmp, Dib, Gif, Jpeg, Png, Tiff, Ico, Cur, Wmf, Emf };

// Recognises the format from the start of the file (the first 64 bytes are enough).
ImageFormat sniffImageFormat(QByteArrayView head);

// The depth rule: the bits per pixel the picture is held with, read from the file's own
// header: the stored depth when it is 1, 4 or 8 (indexed or grey), 16, 24 or 32 without an
// alpha channel; 32 for everything else (alpha, 16-bit grey, 48/64 bits, CMYK, icons,
// cursors, metafiles); 8 for GIF. -1 when the header cannot be read.
int storedDepth(QByteArrayView data, ImageFormat format);

} // namespace lmx
