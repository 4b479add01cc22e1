#pragma once

#include "imaging/ImageDecoder.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cstdlib>

namespace lmx::test {

// Qt's whole decode (turned upright) in 32 bits, scaled smoothly to the fitted size. (Qt's smooth
// scaling of the formats its reader gives palette, grey-with-transparency and 16-bit pictures in
// samples instead of averaging, or loses alpha: thumbnails of those were aliased before.)
inline QImage qtReference(const QByteArray& data, const char* format, QSize target)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                          : QImage::Format_RGB32);
    if (image.size() != target)
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

// The largest difference of any channel of any pixel, and the mean over all of them.
struct Difference
{
    int largest = 0;
    double mean = 0;
};

inline Difference compare(const QImage& a, const QImage& b)
{
    Difference d;
    qint64 total = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* la = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* lb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            for (int shift : {0, 8, 16, 24}) {
                const int diff =
                    std::abs(int((la[x] >> shift) & 0xFF) - int((lb[x] >> shift) & 0xFF));
                d.largest = std::max(d.largest, diff);
                total += diff;
            }
        }
    }
    d.mean = double(total) / (4.0 * a.width() * a.height());
    return d;
}

// Empty when `ours` is Qt's whole decode of `data` (a picture of `fullSize`) scaled smoothly to
// the size of `ours`: the same format, a level or two apart on grain (Qt's smooth scaling is a
// box filter of fixed-point weights), never a different picture, and the very same pixels where
// nothing was scaled. Otherwise what differs.
inline QString differenceFromQt(const QImage& ours, const QByteArray& data, const char* format,
                                QSize fullSize)
{
    using namespace Qt::StringLiterals;
    const QImage reference = qtReference(data, format, ours.size());
    if (reference.isNull())
        return u"Qt could not read the file"_s;
    if (ours.format() != reference.format())
        return u"format %1, Qt's %2"_s.arg(int(ours.format())).arg(int(reference.format()));
    const Difference d = compare(ours, reference);
    const int allowed = ours.size() == fullSize ? 0 : 6;
    if (d.largest > allowed || d.mean > 1.0)
        return u"largest %1, mean %2"_s.arg(d.largest).arg(d.mean);
    return {};
}

// The row reader `Reader` over `data` held in memory.
template <class Reader>
ImageDecoder::Result rowsOf(const QByteArray& data, int side,
                            qint64 budget = ImageDecoder::kThumbnailBudgetBytes)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    return Reader::decode(buffer, side, budget);
}

// `bytes` written to `name` in `dir`; the path, empty when it could not be written.
inline QString writtenFile(const QString& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir + u'/' + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

// The same bytes decoded from a file (piece by piece, counting the pauses between pieces) and
// from memory.
struct FileAndBytes
{
    QString path;
    ImageDecoder::Result fromFile;
    ImageDecoder::Result fromBytes;
    int pauses = 0;
};

inline FileAndBytes decodedBothWays(const QString& dir, const QString& name,
                                    const QByteArray& bytes, int side)
{
    FileAndBytes both;
    both.path = writtenFile(dir, name, bytes);
    both.fromFile = ImageDecoder::decodeFile(both.path, side, ImageDecoder::kThumbnailBudgetBytes,
                                             [&both] { ++both.pauses; });
    both.fromBytes = ImageDecoder::decodeData(bytes, side);
    return both;
}

} // namespace lmx::test
