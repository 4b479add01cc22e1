#include "imaging/ImageDecoder.h"

#include "imaging/BmpRowDecoder.h"
#include "imaging/DecoderMessageFilter.h"
#include "imaging/FitIntoSquare.h"
#include "imaging/GifBlockWalker.h"
#include "imaging/GifRowDecoder.h"
#include "imaging/HeifDecoder.h"
#include "imaging/JpegExif.h"
#include "imaging/JpegFrame.h"
#include "imaging/MetafileRenderer.h"
#include "imaging/PngRowDecoder.h"
#include "imaging/RawPreview.h"
#include "imaging/TiffStripDecoder.h"
#include "imaging/WebpDecoder.h"
#include "platform/ByteReader.h"
#include "platform/InputBudgets.h"
#include "platform/RegularFile.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include <turbojpeg.h>

namespace lmx {
namespace {

// Whole-size decodes beyond this many pixels are reduced: a preview never needs more and the
// image reader would refuse them anyway.
constexpr qint64 kMaxFullPixels = 64LL * 1024 * 1024;
constexpr int kReducedSide = 8192;

void raiseAllocationLimit()
{
    static std::once_flag once;
    std::call_once(once, [] { QImageReader::setAllocationLimit(1024); });
}

QByteArray qtFormatName(ImageFormat format)
{
    switch (format) {
    case ImageFormat::Bmp:
        return "bmp";
    case ImageFormat::Dib:
        return "dib";
    case ImageFormat::Gif:
        return "gif";
    case ImageFormat::Jpeg:
        return "jpeg";
    case ImageFormat::Png:
        return "png";
    case ImageFormat::Tiff:
        return "tiff";
    case ImageFormat::Ico:
    case ImageFormat::Cur:
        return "ico";
    default:
        return {};
    }
}

// A bitmap whose pixel rows would end past the file is cut: the reader would fill the rest.
bool bitmapComplete(QByteArrayView data, qsizetype infoAt, qsizetype pixelsAt)
{
    ByteReader r(data);
    bool ok = true;
    const auto headerSize = r.u32(infoAt, ok);
    if (!ok || headerSize < 40)
        return ok; // core headers: left to the reader
    const auto width = qint64(qint32(r.u32(infoAt + 4, ok)));
    const auto height = qint64(qint32(r.u32(infoAt + 8, ok)));
    const auto bits = r.u16(infoAt + 14, ok);
    const auto compression = r.u32(infoAt + 16, ok);
    if (!ok || width <= 0 || height == 0)
        return false;
    if (compression != 0 && compression != 3 && compression != 6)
        return true; // run-length and embedded formats: the reader checks them
    const qint64 stride = ((width * bits + 31) / 32) * 4;
    // A height no file could hold would overflow the product.
    if (stride > 0 && std::llabs(height) > data.size() / stride)
        return false;
    const qint64 needed = stride * std::llabs(height);
    if (pixelsAt < 0) {
        bool offOk = true;
        pixelsAt = r.u32(10, offOk);
        if (!offOk)
            return false;
    }
    return qint64(pixelsAt) + needed <= qint64(data.size());
}

// Every chunk whole up to the end chunk. libpng reports a read past the end on stderr by
// itself, where no message filter reaches.
bool pngComplete(QByteArrayView data)
{
    ByteReader r(data, true);
    qsizetype pos = 8;
    while (r.has(pos, 12)) {
        bool ok = true;
        const auto length = r.u32(pos, ok);
        if (!ok || length > 0x7FFFFFFFu || !r.has(pos + 8, qsizetype(length) + 4))
            return false;
        if (data.sliced(pos + 4, 4) == "IEND")
            return true;
        pos += 12 + qsizetype(length);
    }
    return false;
}

// The reader's tolerance ends where the file's own structure says it was cut short.
bool structurallyComplete(QByteArrayView data, ImageFormat format, const JpegExif* exif)
{
    switch (format) {
    case ImageFormat::Bmp:
        return bitmapComplete(data, 14, -1);
    case ImageFormat::Gif:
        return GifBlockWalker(data).countFrames() > 0;
    case ImageFormat::Png:
        return pngComplete(data);
    case ImageFormat::Jpeg:
        return exif && JpegExif::hasEndAfterScan(data, exif->firstScan);
    default:
        return true;
    }
}

QImage scaledToFit(const QImage& image, int side)
{
    if (side <= 0)
        return image;
    const QSize target = fittedSize(image.size(), side);
    if (target == image.size())
        return image;
    return image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage forDrawing(QImage image)
{
    if (image.isNull())
        return image;
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return image;
    default:
        return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                             : QImage::Format_RGB32);
    }
}

// The picture a JPEG decoder hands over: the smallest eighth of the stored size that still
// covers `need` (the whole picture when `need` is empty).
QSize jpegOutputSize(QSize stored, QSize need)
{
    if (need.isEmpty())
        return stored;
    for (int k = 1; k < 8; ++k) {
        const QSize s((stored.width() * k + 7) / 8, (stored.height() * k + 7) / 8);
        if (s.width() >= need.width() && s.height() >= need.height())
            return s;
    }
    return stored;
}

qint64 pictureBytes(QSize size, int bytesPerPixel = 4)
{
    return qint64(std::max(0, size.width())) * std::max(0, size.height()) * bytesPerPixel;
}

// Whether decoding the JPEG to cover `need` stays within the budget; a JPEG without a
// readable frame header is not handed to a decoder at all.
bool jpegFits(QByteArrayView jpeg, QSize need, qint64 budget)
{
    const std::optional<JpegFrame> frame = JpegFrame::read(jpeg);
    if (!frame || frame->size.isEmpty())
        return false;
    return frame->coefficientBytes() + pictureBytes(jpegOutputSize(frame->size, need)) <= budget;
}

bool orientationSwapsSides(int orientation)
{
    return orientation >= 5 && orientation <= 8;
}

// The embedded EXIF thumbnail when it is at least as large as the fitted rectangle and has the
// picture's proportions (letterboxed thumbnails would show bars).
QImage usableExifThumbnail(const JpegExif& exif, QSize uprightFull, int side, qint64 budget)
{
    if (exif.thumbnail.isEmpty() || !jpegFits(exif.thumbnail, QSize(), budget))
        return {};
    QImage thumb = QImage::fromData(exif.thumbnail.toByteArray(), "jpeg");
    if (thumb.isNull())
        return {};
    thumb = JpegExif::applyOrientation(thumb, exif.orientation);
    const QSize need = fittedSize(uprightFull, side);
    if (thumb.width() < need.width() || thumb.height() < need.height())
        return {};
    const double full = double(uprightFull.width()) / uprightFull.height();
    const double own = double(thumb.width()) / thumb.height();
    if (std::abs(own - full) > 0.02 * full)
        return {};
    return thumb;
}

QImage readLargestIcon(QImageReader& reader, qint64 budget)
{
    QImage best;
    const int count = std::max(1, reader.imageCount());
    for (int i = 0; i < count && i < 64; ++i) {
        if (i > 0 && !reader.jumpToImage(i))
            break;
        if (pictureBytes(reader.size()) > budget)
            continue;
        QImage image = reader.read();
        if (!image.isNull() &&
            qint64(image.width()) * image.height() > qint64(best.width()) * best.height())
            best = std::move(image);
    }
    return best;
}

// libjpeg-turbo straight into the picture's pixels, at the smallest of its scaling factors
// that still covers `need` (the whole picture when `need` is empty). A null image when the
// library cannot do it (CMYK, 12-bit samples, a broken stream): the caller then tries Qt.
QImage decodeJpegWithTurbo(QByteArrayView data, QSize need)
{
    struct Handle
    {
        tjhandle h = tjInitDecompress();
        ~Handle()
        {
            if (h)
                tjDestroy(h);
        }
    };
    thread_local Handle handle;
    if (!handle.h)
        return {};
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    const auto length = static_cast<unsigned long>(data.size());
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    if (tjDecompressHeader3(handle.h, bytes, length, &width, &height, &subsampling, &colourspace) !=
        0)
        return {};
    if (colourspace == TJCS_CMYK || colourspace == TJCS_YCCK || width <= 0 || height <= 0)
        return {};
    tjscalingfactor chosen{1, 1};
    if (!need.isEmpty()) {
        int count = 0;
        const tjscalingfactor* factors = tjGetScalingFactors(&count);
        for (int i = 0; factors && i < count; ++i) {
            const tjscalingfactor f = factors[i];
            if (f.num > f.denom)
                continue;
            if (TJSCALED(width, f) >= need.width() && TJSCALED(height, f) >= need.height() &&
                qint64(f.num) * chosen.denom < qint64(chosen.num) * f.denom)
                chosen = f;
        }
    }
    const int outWidth = TJSCALED(width, chosen);
    const int outHeight = TJSCALED(height, chosen);
    if (qint64(outWidth) * outHeight > kMaxFullPixels)
        return {};
    QImage image(outWidth, outHeight, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    const int flags = need.isEmpty() ? 0 : TJFLAG_FASTDCT | TJFLAG_FASTUPSAMPLE;
    if (tjDecompress2(handle.h, bytes, length, image.bits(), outWidth, int(image.bytesPerLine()),
                      outHeight, TJPF_BGRA, flags) != 0 &&
        tjGetErrorCode(handle.h) != TJERR_WARNING)
        return {};
    return image;
}

// The pictures the libraries of today's formats hand over, finished as every other one.
ImageDecoder::Result finished(ImageDecoder::Result result, int boundingSide)
{
    if (result.image.isNull())
        return result;
    int side = boundingSide;
    if (side <= 0 && qint64(result.fullSize.width()) * result.fullSize.height() > kMaxFullPixels)
        side = kReducedSide;
    result.image = forDrawing(scaledToFit(result.image, side));
    return result;
}

ImageDecoder::Result decodeBytes(const QByteArray& data, int boundingSide, qint64 budgetBytes,
                                 int forcedOrientation, const ImageDecoder::PausePoint& pausePoint,
                                 bool rowsTried = false);

// A PNG to be shown reduced, read row by row from `device` (at its start): a null image when
// that reader cannot make it (broken, or its reduced picture would pass the budget), and the
// whole picture is then left to Qt's reader.
ImageDecoder::Result decodePngByRows(QIODevice& device, QByteArrayView head, int boundingSide,
                                     qint64 budgetBytes, const ImageDecoder::PausePoint& pausePoint)
{
    const int depth = storedDepth(head, ImageFormat::Png);
    if (depth < 0)
        return {};
    ImageDecoder::Result result =
        PngRowDecoder::decode(device, boundingSide, budgetBytes, pausePoint);
    result.depth = depth;
    return result;
}

// A plain device, not a QBuffer: the JPEG reader takes a QBuffer's bytes in one piece. Pauses
// only once armed, for the decode itself: while the reader picks its plugin it holds a lock
// that every other reader and writer of the process needs.
class PausingReader : public QIODevice
{
public:
    PausingReader(const QByteArray& data, const ImageDecoder::PausePoint& pausePoint)
        : m_data(data), m_pausePoint(pausePoint)
    {}
    qint64 size() const override { return m_data.size(); }
    void arm() { m_armed = true; }

protected:
    qint64 readData(char* out, qint64 maxSize) override
    {
        if (m_armed)
            m_pausePoint();
        const qint64 n = std::clamp<qint64>(m_data.size() - pos(), 0, maxSize);
        std::memcpy(out, m_data.constData() + pos(), size_t(n));
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    const QByteArray& m_data;
    const ImageDecoder::PausePoint& m_pausePoint;
    bool m_armed = false;
};

// A raw file through its preview: an embedded JPEG takes the JPEG path, turned by the raw
// file's orientation rather than by any of its own.
ImageDecoder::Result decodeCameraRaw(const QByteArray& data, int boundingSide, qint64 budgetBytes,
                                     const ImageDecoder::PausePoint& pausePoint)
{
    ImageDecoder::Result result;
    result.format = ImageFormat::CameraRaw;
    const std::optional<RawPreview> preview = RawPreview::read(data, budgetBytes);
    if (!preview)
        return result;
    if (!preview->jpeg.isEmpty()) {
        if (detectImageFormat(preview->jpeg) != ImageFormat::Jpeg)
            return result;
        const ImageDecoder::Result inner =
            decodeBytes(preview->jpeg, boundingSide, budgetBytes, preview->orientation, pausePoint);
        if (!inner.ok())
            return result;
        result.image = inner.image;
        result.depth = inner.depth;
        result.fullSize = inner.fullSize;
    } else {
        result.image = JpegExif::applyOrientation(preview->bitmap, preview->orientation);
        result.depth = 24;
        result.fullSize = result.image.size();
    }
    // The facts give the camera's picture, the preview stands in for it.
    if (!preview->size.isEmpty())
        result.fullSize = preview->size;
    return finished(std::move(result), boundingSide);
}

ImageDecoder::Result decodeBytes(const QByteArray& data, int boundingSide, qint64 budgetBytes,
                                 int forcedOrientation, const ImageDecoder::PausePoint& pausePoint,
                                 bool rowsTried)
{
    const DecoderMessageFilter quiet;
    ImageDecoder::Result result;
    result.format = detectImageFormat(data);
    switch (result.format) {
    case ImageFormat::Unknown:
        return result;
    case ImageFormat::Png:
        if (boundingSide > 0 && !rowsTried) {
            QBuffer buffer;
            buffer.setData(data);
            buffer.open(QIODevice::ReadOnly);
            ImageDecoder::Result rows =
                decodePngByRows(buffer, data, boundingSide, budgetBytes, pausePoint);
            if (rows.ok())
                return rows;
        }
        break;
    case ImageFormat::Bmp:
        if (boundingSide > 0 && !rowsTried) {
            QBuffer buffer;
            buffer.setData(data);
            buffer.open(QIODevice::ReadOnly);
            ImageDecoder::Result rows =
                BmpRowDecoder::decode(buffer, boundingSide, budgetBytes, pausePoint);
            if (rows.ok()) {
                rows.depth = storedDepth(data, ImageFormat::Bmp);
                return rows;
            }
        }
        break;
    case ImageFormat::Gif:
        if (boundingSide > 0 && !rowsTried) {
            QBuffer buffer;
            buffer.setData(data);
            buffer.open(QIODevice::ReadOnly);
            ImageDecoder::Result rows =
                GifRowDecoder::decode(buffer, boundingSide, budgetBytes, pausePoint);
            if (rows.ok()) {
                rows.depth = storedDepth(data, ImageFormat::Gif);
                return rows;
            }
        }
        break;
    case ImageFormat::Tiff:
        if (boundingSide > 0) {
            const int depth = storedDepth(data, ImageFormat::Tiff);
            ImageDecoder::Result rows =
                TiffStripDecoder::decode(data, boundingSide, budgetBytes, pausePoint);
            if (depth >= 0 && rows.ok()) {
                rows.depth = depth; // the same rule, read by the walker every other path uses
                return rows;
            }
        }
        break;
    case ImageFormat::Heif:
    case ImageFormat::Avif:
        return finished(HeifDecoder::decode(data, result.format, boundingSide, budgetBytes),
                        boundingSide);
    case ImageFormat::Webp:
        return finished(WebpDecoder::decode(data, boundingSide, budgetBytes), boundingSide);
    case ImageFormat::CameraRaw:
        return decodeCameraRaw(data, boundingSide, budgetBytes, pausePoint);
    default:
        break;
    }
    result.depth = storedDepth(data, result.format);
    if (result.depth < 0)
        return result;

    if (result.format == ImageFormat::Wmf || result.format == ImageFormat::Emf) {
        MetafileHelper helper = MetafileHelper::standard();
        helper.pictureBudgetBytes = budgetBytes;
        const int side = boundingSide > 0 ? boundingSide : budget::kMaxUnaskedMetafileSide;
        RenderedMetafile drawn = renderMetafile(result.format, data, helper, side);
        if (drawn.image.isNull())
            return result;
        result.fullSize = drawn.fullSize;
        result.image = forDrawing(scaledToFit(drawn.image, side));
        return result;
    }

    JpegExif exif;
    if (result.format == ImageFormat::Jpeg) {
        exif = JpegExif::read(data);
        if (forcedOrientation > 0)
            exif.orientation = forcedOrientation;
    }
    if (!structurallyComplete(data, result.format, &exif))
        return result;

    raiseAllocationLimit();
    QBuffer plain;
    PausingReader pausing(data, pausePoint);
    QIODevice* device = &plain;
    if (pausePoint) {
        // Unbuffered: each piece the reader asks for passes the pause point.
        pausing.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        device = &pausing;
    } else {
        plain.setData(data);
        plain.open(QIODevice::ReadOnly);
    }
    QImageReader reader(device, qtFormatName(result.format));
    reader.setAutoTransform(result.format != ImageFormat::Jpeg); // JPEG: turned below, from Exif
    QSize stored = reader.size();
    stored.setHeight(std::abs(stored.height())); // top-down bitmaps report a negative height
    if (result.format == ImageFormat::Ico || result.format == ImageFormat::Cur) {
        QImage icon = readLargestIcon(reader, budgetBytes);
        if (icon.isNull())
            return result;
        result.fullSize = icon.size();
        result.image = forDrawing(scaledToFit(icon, boundingSide));
        return result;
    }

    const int orientation = result.format == ImageFormat::Jpeg ? exif.orientation : 1;
    QSize upright = stored;
    if (orientationSwapsSides(orientation))
        upright.transpose();

    int side = boundingSide;
    if (side <= 0 && stored.isValid() && qint64(stored.width()) * stored.height() > kMaxFullPixels)
        side = kReducedSide;

    QImage image;
    if (result.format == ImageFormat::Jpeg) {
        if (side > 0 && stored.isValid()) {
            image = usableExifThumbnail(exif, upright, side, budgetBytes);
            result.fromEmbeddedThumbnail = !image.isNull();
        }
        if (image.isNull()) {
            const QSize need = side > 0 && stored.isValid() ? fittedSize(stored, side) : QSize();
            // A progressive file costs its whole coefficient buffer whatever the scale.
            if (!jpegFits(data, need, budgetBytes))
                return result;
            // One call that cannot pause: only where nothing asks for pauses.
            if (!pausePoint)
                image = decodeJpegWithTurbo(data, need);
            if (image.isNull()) {
                // DCT scaling through Qt: 1/2, 1/4 or 1/8, still covering the fitted size.
                int denom = 8;
                while (denom > 1 && !need.isEmpty() &&
                       (stored.width() / denom < need.width() ||
                        stored.height() / denom < need.height()))
                    denom /= 2;
                if (denom > 1 && !need.isEmpty()) {
                    reader.setScaledSize(QSize(stored.width() / denom, stored.height() / denom));
                    reader.setQuality(25); // below the reader's threshold for its fast path
                }
                pausing.arm();
                image = reader.read();
            }
            image = JpegExif::applyOrientation(image, orientation);
        }
    } else {
        // These readers decode the whole picture; 16-bit channels come as 8 bytes a pixel.
        if (pictureBytes(stored, result.depth > 32 ? 8 : 4) > budgetBytes)
            return result;
        pausing.arm();
        image = reader.read();
        upright = image.size(); // the reader turned it already
    }
    if (image.isNull())
        return result;
    if (!upright.isValid() || upright.isEmpty())
        upright = image.size();
    result.fullSize = upright;
    result.image = forDrawing(scaledToFit(image, side));
    return result;
}

} // namespace

ImageDecoder::Result ImageDecoder::decodeFile(const QString& path, int boundingSide,
                                              qint64 budgetBytes, const PausePoint& pausePoint)
{
    // A PNG, a bitmap or a plain TIFF of strips or tiles shown reduced is read piece by piece,
    // never whole into memory. Anything else is read whole, not mapped: a file cut short by another
    // program while it is being read must give a failed decode, not a bus error. A FIFO would block
    // the reading thread for good.
    bool rowsTried = false;
    QFile device;
    if (boundingSide > 0 && openRegularFile(path, budget::kMaxPictureFileBytes, device)) {
        const QByteArray head = device.peek(64);
        if (sniffImageFormat(head) == ImageFormat::Tiff) {
            Result rows =
                TiffStripDecoder::decodeFile(device, boundingSide, budgetBytes, pausePoint);
            if (rows.ok())
                return rows;
        }
        if (sniffImageFormat(head) == ImageFormat::Png) {
            Result rows = decodePngByRows(device, head, boundingSide, budgetBytes, pausePoint);
            if (rows.ok())
                return rows;
            rowsTried = true;
        }
        const ImageFormat format = sniffImageFormat(head);
        if (format == ImageFormat::Bmp || format == ImageFormat::Gif) {
            Result rows =
                format == ImageFormat::Bmp
                    ? BmpRowDecoder::decode(device, boundingSide, budgetBytes, pausePoint)
                    : GifRowDecoder::decode(device, boundingSide, budgetBytes, pausePoint);
            if (rows.ok() && device.seek(0)) {
                rows.depth = storedDepth(device.read(256), format);
                return rows;
            }
            rowsTried = true;
        }
        device.close();
    }
    const RegularFileRead file = readRegularFile(path, budget::kMaxPictureFileBytes);
    if (!file.ok() || file.bytes.isEmpty())
        return {};
    return decodeBytes(file.bytes, boundingSide, budgetBytes, 0, pausePoint, rowsTried);
}

qint64 ImageDecoder::estimatedPeakBytes(const QString& path, int boundingSide)
{
    QFile file;
    if (!openRegularFile(path, budget::kMaxPictureFileBytes, file))
        return 0;
    const qint64 fileBytes = file.size();
    // A JPEG's frame header follows its Exif block.
    const QByteArray head = file.read(256 * 1024);
    const ImageFormat format = sniffImageFormat(head.first(std::min<qsizetype>(head.size(), 64)));
    const auto fitted = [&](QSize full) {
        return boundingSide > 0 ? pictureBytes(fittedSize(full, boundingSide)) : 0;
    };
    if (format == ImageFormat::Png && head.size() >= 24) {
        ByteReader r(head, true);
        bool ok = true;
        const QSize stored(int(r.u32(16, ok) & 0x7FFFFFFF), int(r.u32(20, ok) & 0x7FFFFFFF));
        // Read piece by piece and reduced by rows: a few rows of 16-bit RGBA and the result.
        if (ok && boundingSide > 0)
            return 64 * 1024 + 4 * qint64(stored.width()) * 8 + 2 * fitted(stored);
        if (ok)
            return fileBytes + pictureBytes(stored, 8);
    }
    if (format == ImageFormat::Jpeg) {
        if (const std::optional<JpegFrame> frame = JpegFrame::read(head)) {
            const QSize need = boundingSide > 0 ? fittedSize(frame->size, boundingSide) : QSize();
            return fileBytes + frame->coefficientBytes() +
                   pictureBytes(jpegOutputSize(frame->size, need)) + fitted(frame->size);
        }
    }
    if (format == ImageFormat::Bmp) {
        const qint64 rows = BmpRowDecoder::workingBytes(file, boundingSide);
        if (rows >= 0)
            return rows;
    }
    if (format == ImageFormat::Gif) {
        const qint64 rows = GifRowDecoder::workingBytes(file, boundingSide);
        if (rows >= 0)
            return rows;
    }
    if (format == ImageFormat::Webp) {
        const qint64 decoding = WebpDecoder::decodingBytes(head, boundingSide);
        if (decoding >= 0)
            return fileBytes + decoding;
    }
    // The container's boxes may lie anywhere in the file: read whole, as the decode reads it.
    if (format == ImageFormat::Heif || format == ImageFormat::Avif) {
        file.seek(0);
        const QByteArray whole = file.readAll();
        const qint64 decoding = HeifDecoder::decodingBytes(whole, boundingSide);
        if (decoding >= 0)
            return fileBytes + decoding + fitted(QSize(4096, 4096));
    }
    if (format == ImageFormat::Tiff) {
        bool fromFile = false;
        const qint64 rows = TiffStripDecoder::workingBytes(file, boundingSide, &fromFile);
        if (rows >= 0)
            return fromFile ? rows : fileBytes + rows;
    }
    file.seek(0);
    const DecoderMessageFilter quiet;
    QImageReader reader(&file);
    const QSize stored = reader.size();
    if (stored.isValid() && !stored.isEmpty())
        return fileBytes + pictureBytes(stored) + fitted(stored);
    return fileBytes + pictureBytes(QSize(4096, 4096));
}

ImageDecoder::Result ImageDecoder::decodeData(const QByteArray& data, int boundingSide,
                                              qint64 budgetBytes, const PausePoint& pausePoint)
{
    return decodeBytes(data, boundingSide, budgetBytes, 0, pausePoint);
}

} // namespace lmx
