#pragma once

#include "imaging/ImageFormat.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>

namespace lmx {

// The one decoding path of every picture the program shows: format by content, EXIF
// orientation applied, metafiles drawn at the size asked for (their own size at 96 pixels per
// inch at most, and no larger than a screen when no size is asked).
class ImageDecoder
{
public:
    struct Result
    {
        QImage image;   // null on failure; upright
        QSize fullSize; // the upright size of the whole picture, even when decoded reduced
        int depth = 0;  // storedDepth() of the file
        ImageFormat format = ImageFormat::Unknown;
        bool fromEmbeddedThumbnail = false; // a JPEG's EXIF thumbnail was used
        bool ok() const { return !image.isNull(); }
    };

    // What one decode may hold at most. Estimated from the header before a decoder runs (the
    // picture it hands over, and for a progressive or multi-scan JPEG its coefficients of the
    // whole picture); a file that would need more is refused as undecodable.
    static constexpr qint64 kPictureBudgetBytes = 1LL << 30;
    static constexpr qint64 kThumbnailBudgetBytes = 512LL << 20;

    // boundingSide 0 decodes the whole picture. Otherwise the picture may be decoded at a
    // reduced size (JPEG DCT scaling, a large enough EXIF thumbnail) and is then scaled so
    // that it fits inside boundingSide x boundingSide, never enlarged; each side at least 1.
    // pausePoint, when given, is called before each piece of input the decoder reads (a few
    // KiB): work in the background blocks in it to give way to the screen. JPEGs then go
    // through the reader that reads piece by piece, at the same DCT scale; the libraries of
    // HEIF, AVIF, WebP and raw previews take their input whole and do not pause.
    using PausePoint = std::function<void()>;
    static Result decodeFile(const QString& path, int boundingSide = 0,
                             qint64 budgetBytes = kPictureBudgetBytes,
                             const PausePoint& pausePoint = {});
    // What decoding the file at boundingSide (0: whole) will hold at its peak, its bytes read
    // into memory included, estimated from its header without decoding; 0 when the file cannot
    // be read. A picture whose size the header does not give counts as 16 megapixels.
    static qint64 estimatedPeakBytes(const QString& path, int boundingSide);
    static Result decodeData(const QByteArray& data, int boundingSide = 0,
                             qint64 budgetBytes = kPictureBudgetBytes,
                             const PausePoint& pausePoint = {});
};

} // namespace lmx
