#include "imaging/WebpDecoder.h"

#include "imaging/FitIntoSquare.h"
#include "imaging/JpegExif.h"

#include <QPainter>

#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <memory>

namespace lmx {
namespace {

struct DemuxDeleter
{
    void operator()(WebPDemuxer* d) const { WebPDemuxDelete(d); }
};
using Demux = std::unique_ptr<WebPDemuxer, DemuxDeleter>;

WebPData webpData(QByteArrayView data)
{
    return {reinterpret_cast<const uint8_t*>(data.data()), size_t(data.size())};
}

// Falls back to 1, upright as stored, when the file has no EXIF chunk. The chunk's bytes are
// parsed before its iterator is released.
int exifOrientation(const WebPDemuxer* demux)
{
    WebPChunkIterator chunk;
    if (!WebPDemuxGetChunk(demux, "EXIF", 1, &chunk))
        return 1;
    const QByteArrayView tiff(reinterpret_cast<const char*>(chunk.chunk.bytes),
                              qsizetype(chunk.chunk.size));
    const int orientation = JpegExif::readTiff(tiff).orientation;
    WebPDemuxReleaseChunkIterator(&chunk);
    return orientation;
}

// What decoding one bitstream holds besides its output: lossless keeps the whole picture as
// 32-bit pixels, a lossy one with alpha its alpha plane.
qint64 workingBytes(const WebPBitstreamFeatures& f)
{
    // For 4000 x 3000 pixels, lossless (format 2) counts 48,000,000 bytes, lossy with alpha
    // 12,000,000 and plain lossy 0.
    const qint64 pixels = qint64(f.width) * f.height;
    if (f.format == 2)
        return pixels * 4;
    return f.has_alpha ? pixels : 0;
}

// One bitstream (a still picture or a frame) into `out`, whose size may be smaller than the
// stored one: libwebp scales while it decodes.
bool decodeInto(QByteArrayView bitstream, QImage& out)
{
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config))
        return false;
    // Fills config.input, whose stored size decides below whether scaling is needed.
    if (WebPGetFeatures(reinterpret_cast<const uint8_t*>(bitstream.data()),
                        size_t(bitstream.size()), &config.input) != VP8_STATUS_OK)
        return false;
    if (out.width() != config.input.width || out.height() != config.input.height) {
        config.options.use_scaling = 1;
        config.options.scaled_width = out.width();
        config.options.scaled_height = out.height();
    }
    // Premultiplied BGRA is QImage's ARGB32_Premultiplied in memory on this byte order.
    config.output.colorspace = out.format() == QImage::Format_RGB32 ? MODE_BGRA : MODE_bgrA;
    // libwebp writes straight into the QImage, so `out` must already be allocated, and the stride
    // must be the image's own. Being external, this memory is not released by WebPFreeDecBuffer.
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = out.bits();
    config.output.u.RGBA.stride = int(out.bytesPerLine());
    config.output.u.RGBA.size = size_t(out.sizeInBytes());
    const VP8StatusCode status = WebPDecode(reinterpret_cast<const uint8_t*>(bitstream.data()),
                                            size_t(bitstream.size()), &config);
    WebPFreeDecBuffer(&config.output);
    return status == VP8_STATUS_OK;
}

// Orientations 5 to 8 include a quarter turn: 4000 x 3000 stored is 3000 x 4000 upright.
bool orientationSwapsSides(int orientation)
{
    return orientation >= 5 && orientation <= 8;
}

// What decoding an animation's first frame holds, as decode() counts it, from the frames' headers
// in `head`; `out`: the pixels of the picture handed over when the frame covers its canvas. When
// the headers are not in `head`, a frame as large as its canvas in lossless coding placed on it.
qint64 firstFrameBytes(QByteArrayView head, QSize canvas, qint64 out)
{
    const qint64 whole = qint64(canvas.width()) * canvas.height() * 4;
    const qint64 unknown = 3 * whole;
    WebPDemuxState state = WEBP_DEMUX_PARSE_ERROR;
    const WebPData partial = webpData(head);
    const Demux demux(WebPDemuxPartial(&partial, &state));
    if (!demux || state < WEBP_DEMUX_PARSED_HEADER)
        return unknown;
    WebPIterator frame;
    if (!WebPDemuxGetFrame(demux.get(), 1, &frame))
        return unknown;
    const QRect rect(frame.x_offset, frame.y_offset, frame.width, frame.height);
    WebPBitstreamFeatures own;
    const bool known =
        WebPGetFeatures(frame.fragment.bytes, frame.fragment.size, &own) == VP8_STATUS_OK;
    WebPDemuxReleaseIterator(&frame);
    if (!known || rect.isEmpty())
        return unknown;
    if (own.format != 1)
        own.format = 2;
    if (rect == QRect(QPoint(), canvas))
        return workingBytes(own) + out * 4;
    return workingBytes(own) + whole + qint64(rect.width()) * rect.height() * 4;
}

} // namespace

int WebpDecoder::storedDepth(QByteArrayView data)
{
    WebPBitstreamFeatures f;
    if (WebPGetFeatures(reinterpret_cast<const uint8_t*>(data.data()), size_t(data.size()), &f) !=
            VP8_STATUS_OK ||
        f.width <= 0 || f.height <= 0)
        return -1;
    return f.has_alpha ? 32 : 24;
}

qint64 WebpDecoder::decodingBytes(QByteArrayView head, int boundingSide)
{
    WebPBitstreamFeatures f;
    if (WebPGetFeatures(reinterpret_cast<const uint8_t*>(head.data()), size_t(head.size()), &f) !=
            VP8_STATUS_OK ||
        f.width <= 0 || f.height <= 0)
        return -1;
    const QSize canvas(f.width, f.height);
    // The fit is the upright picture's, which an Exif chunk further on may turn.
    qint64 out = qint64(f.width) * f.height;
    if (boundingSide > 0) {
        const QSize asStored = fittedSize(canvas, boundingSide);
        const QSize turned = fittedSize(canvas.transposed(), boundingSide);
        out = std::max(qint64(asStored.width()) * asStored.height(),
                       qint64(turned.width()) * turned.height());
    }
    if (f.has_animation)
        return firstFrameBytes(head, canvas, out);
    // Mixed or unknown coding counted as lossless, the costlier.
    if (f.format != 1)
        f.format = 2;
    return workingBytes(f) + out * 4;
}

ImageDecoder::Result WebpDecoder::decode(QByteArrayView data, int boundingSide, qint64 budgetBytes)
{
    ImageDecoder::Result result;
    result.format = ImageFormat::Webp;
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(reinterpret_cast<const uint8_t*>(data.data()), size_t(data.size()),
                        &features) != VP8_STATUS_OK)
        return result;
    const WebPData whole = webpData(data);
    const Demux demux(WebPDemux(&whole));
    if (!demux)
        return result;
    const QSize canvas(int(WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_WIDTH)),
                       int(WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_HEIGHT)));
    if (canvas.isEmpty())
        return result;
    WebPIterator frame;
    if (!WebPDemuxGetFrame(demux.get(), 1, &frame))
        return result;
    const QByteArrayView bitstream(reinterpret_cast<const char*>(frame.fragment.bytes),
                                   qsizetype(frame.fragment.size));
    const QRect frameRect(frame.x_offset, frame.y_offset, frame.width, frame.height);
    const bool complete = frame.complete != 0;
    WebPDemuxReleaseIterator(&frame);
    WebPBitstreamFeatures own;
    if (!complete ||
        WebPGetFeatures(reinterpret_cast<const uint8_t*>(bitstream.data()),
                        size_t(bitstream.size()), &own) != VP8_STATUS_OK ||
        !QRect(QPoint(), canvas).contains(frameRect))
        return result;

    const bool alpha = features.has_alpha != 0;
    const QImage::Format format =
        alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    const bool still = frameRect == QRect(QPoint(), canvas);
    const int orientation = exifOrientation(demux.get());
    const bool swapsSides = orientationSwapsSides(orientation);
    // A still picture is scaled by the decoder; an animation's first frame is placed on its
    // canvas whole, then scaled. The fit is the upright picture's, as for every other format.
    QSize out = canvas;
    if (still && boundingSide > 0) {
        out = fittedSize(swapsSides ? canvas.transposed() : canvas, boundingSide);
        if (swapsSides)
            out.transpose();
    }
    qint64 cost = workingBytes(own) + qint64(out.width()) * out.height() * 4;
    if (!still)
        cost += qint64(frameRect.width()) * frameRect.height() * 4;
    if (cost > budgetBytes)
        return result;

    QImage image;
    if (still) {
        image = QImage(out, format);
        if (image.isNull() || !decodeInto(bitstream, image))
            return result;
    } else {
        QImage part(frameRect.size(), QImage::Format_ARGB32_Premultiplied);
        if (part.isNull() || !decodeInto(bitstream, part))
            return result;
        image = QImage(canvas, QImage::Format_ARGB32_Premultiplied);
        if (image.isNull())
            return result;
        image.fill(Qt::transparent);
        QPainter(&image).drawImage(frameRect.topLeft(), part);
        if (!alpha)
            image = image.convertToFormat(QImage::Format_RGB32);
    }
    result.fullSize = swapsSides ? canvas.transposed() : canvas;
    result.image = JpegExif::applyOrientation(image, orientation);
    result.depth = alpha ? 32 : 24;
    return result;
}

} // namespace lmx
