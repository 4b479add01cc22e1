#include "imaging/HeifDecoder.h"

#include "imaging/FitIntoSquare.h"

#include <libheif/heif.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>

namespace lmx {
namespace {

// libheif refuses larger sides itself, before it allocates.
constexpr int kMaxSide = 65535;

struct ContextDeleter
{
    void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HandleDeleter
{
    void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct OptionsDeleter
{
    void operator()(heif_decoding_options* o) const { heif_decoding_options_free(o); }
};
using Context = std::unique_ptr<heif_context, ContextDeleter>;
using Handle = std::unique_ptr<heif_image_handle, HandleDeleter>;
using Options = std::unique_ptr<heif_decoding_options, OptionsDeleter>;

// Members are destroyed in reverse order, so the handle is released before its context. A null
// primary means that opening failed.
struct Opened
{
    Context context;
    Handle primary;
};

// The container read over `data` without copying it; the data must outlive the result.
Opened open(QByteArrayView data)
{
    // libheif is initialised once per process, even when several threads decode at the same time.
    static std::once_flag once;
    std::call_once(once, [] { heif_init(nullptr); });
    Opened opened;
    opened.context.reset(heif_context_alloc());
    if (!opened.context)
        return {};
    // Set before the read, so that the limit is in force while the container is parsed.
    heif_context_set_maximum_image_size_limit(opened.context.get(), kMaxSide);
    if (heif_context_read_from_memory_without_copy(opened.context.get(), data.data(),
                                                   size_t(data.size()), nullptr)
            .code != heif_error_Ok)
        return {};
    heif_image_handle* primary = nullptr;
    if (heif_context_get_primary_image_handle(opened.context.get(), &primary).code !=
            heif_error_Ok ||
        !primary)
        return {};
    opened.primary.reset(primary);
    return opened;
}

QSize sizeOf(const heif_image_handle* h)
{
    return QSize(heif_image_handle_get_width(h), heif_image_handle_get_height(h));
}

int depthOf(const heif_image_handle* h)
{
    // This describes the stored picture, not the result: decodeHandle() delivers four 8-bit
    // channels either way.
    return heif_image_handle_has_alpha_channel(h) ||
                   heif_image_handle_get_luma_bits_per_pixel(h) > 8
               ? 32
               : 24;
}

// The codec's planes (up to three of 16-bit samples and an alpha plane), libheif's interleaved
// copy and the picture handed over.
qint64 handleDecodingBytes(const heif_image_handle* h)
{
    const QSize s = sizeOf(h);
    const int sample = heif_image_handle_get_luma_bits_per_pixel(h) > 8 ? 2 : 1;
    const int planes = 3 + (heif_image_handle_has_alpha_channel(h) ? 1 : 0);
    return qint64(s.width()) * s.height() * (planes * sample + 4 + 4);
}

// The largest thumbnail that covers `need` with the picture's proportions.
Handle usableThumbnail(const heif_image_handle* primary, QSize full, QSize need)
{
    const int count = heif_image_handle_get_number_of_thumbnails(primary);
    // The id array below holds 16; a file listing more is treated as having no thumbnail.
    if (count <= 0 || count > 16)
        return {};
    heif_item_id ids[16];
    const int listed = heif_image_handle_get_list_of_thumbnail_IDs(primary, ids, count);
    Handle best;
    for (int i = 0; i < listed; ++i) {
        heif_image_handle* thumb = nullptr;
        if (heif_image_handle_get_thumbnail(primary, ids[i], &thumb).code != heif_error_Ok ||
            !thumb)
            continue;
        // Owned from here on, so each rejection below releases it.
        Handle candidate(thumb);
        const QSize s = sizeOf(thumb);
        // The emptiness test also keeps the ratio below from dividing by zero; decode() has
        // already checked `full`.
        if (s.width() < need.width() || s.height() < need.height() || s.isEmpty())
            continue;
        const double fullRatio = double(full.width()) / full.height();
        const double ownRatio = double(s.width()) / s.height();
        // Two percent allows for rounded sides. For a 4000 x 3000 picture, 320 x 240 passes, while
        // a padded 160 x 160 would show bars and is refused.
        if (std::abs(ownRatio - fullRatio) > 0.02 * fullRatio)
            continue;
        // Among those that pass, the one with the fewest pixels is kept, for the cheapest decode:
        // 320 x 240 wins over 640 x 480. On a tie the earlier one stays.
        if (!best || qint64(s.width()) * s.height() <
                         qint64(sizeOf(best.get()).width()) * sizeOf(best.get()).height())
            best = std::move(candidate);
    }
    return best;
}

void releaseImage(void* image)
{
    heif_image_release(static_cast<const heif_image*>(image));
}

// The size libheif will give the picture it decodes, asked of libheif itself: with a limit of
// one pixel a side the decode fails before any work and its message names the size it
// checked. Nothing when the message does not say it.
std::optional<QSize> sizeToBeDecoded(heif_context* context, const heif_image_handle* h)
{
    heif_context_set_maximum_image_size_limit(context, 1);
    heif_image* probe = nullptr;
    const heif_error error =
        heif_decode_image(h, &probe, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr);
    if (probe)
        heif_image_release(probe);
    heif_context_set_maximum_image_size_limit(context, kMaxSide);
    const char* said = error.message ? std::strstr(error.message, "size ") : nullptr;
    int width = 0;
    int height = 0;
    if (error.code == heif_error_Ok || !said ||
        std::sscanf(said, "size %dx%d", &width, &height) != 2 || width <= 0 || height <= 0)
        return std::nullopt;
    return QSize(width, height);
}

// libheif makes the canvas of a grid or overlay as large as the grid or overlay says, which a
// crafted file makes far larger than the picture's stated size, and limits only the length of
// either side. So a canvas past the stated size (beyond a coded picture's padding) is refused,
// and the decode may make nothing longer than the canvas.
bool limitToStatedSize(heif_context* context, const heif_image_handle* h)
{
    constexpr int kPadding = 256;
    const QSize stated(heif_image_handle_get_ispe_width(h), heif_image_handle_get_ispe_height(h));
    const std::optional<QSize> canvas = sizeToBeDecoded(context, h);
    QSize bound = stated.isValid() && !stated.isEmpty() ? stated : sizeOf(h);
    if (canvas) {
        if (canvas->width() > bound.width() + kPadding ||
            canvas->height() > bound.height() + kPadding)
            return false;
        bound = *canvas;
    }
    const int side = std::max(bound.width(), bound.height()) + (canvas ? 1 : kPadding);
    heif_context_set_maximum_image_size_limit(context, std::min(kMaxSide, side));
    return true;
}

QImage decodeHandle(heif_context* context, const heif_image_handle* h)
{
    if (!limitToStatedSize(context, h))
        return {};
    const Options options(heif_decoding_options_alloc());
    if (!options)
        return {};
    options->convert_hdr_to_8bit = 1;
    heif_image* decoded = nullptr;
    if (heif_decode_image(h, &decoded, heif_colorspace_RGB, heif_chroma_interleaved_RGBA,
                          options.get())
                .code != heif_error_Ok ||
        !decoded)
        return {};
    int stride = 0;
    const uint8_t* pixels =
        heif_image_get_plane_readonly(decoded, heif_channel_interleaved, &stride);
    const int width = heif_image_get_width(decoded, heif_channel_interleaved);
    const int height = heif_image_get_height(decoded, heif_channel_interleaved);
    if (!pixels || width <= 0 || height <= 0 || stride < width * 4) {
        heif_image_release(decoded);
        return {};
    }
    const bool alpha = heif_image_handle_has_alpha_channel(h) != 0;
    const QImage::Format format = !alpha ? QImage::Format_RGBX8888
                                  : heif_image_handle_is_premultiplied_alpha(h)
                                      ? QImage::Format_RGBA8888_Premultiplied
                                      : QImage::Format_RGBA8888;
    // The picture keeps libheif's pixels and releases them with the last copy.
    return QImage(pixels, width, height, stride, format, releaseImage, decoded);
}

} // namespace

int HeifDecoder::storedDepth(QByteArrayView data)
{
    const Opened opened = open(data);
    if (!opened.primary || sizeOf(opened.primary.get()).isEmpty())
        return -1;
    return depthOf(opened.primary.get());
}

qint64 HeifDecoder::decodingBytes(QByteArrayView data, int boundingSide)
{
    const Opened opened = open(data);
    if (!opened.primary)
        return -1;
    const QSize full = sizeOf(opened.primary.get());
    if (full.isEmpty())
        return -1;
    const Handle thumb = boundingSide > 0 ? usableThumbnail(opened.primary.get(), full,
                                                            fittedSize(full, boundingSide))
                                          : Handle();
    return handleDecodingBytes(thumb ? thumb.get() : opened.primary.get());
}

ImageDecoder::Result HeifDecoder::decode(QByteArrayView data, ImageFormat format, int boundingSide,
                                         qint64 budgetBytes)
{
    ImageDecoder::Result result;
    result.format = format;
    const Opened opened = open(data);
    if (!opened.primary)
        return result;
    const QSize full = sizeOf(opened.primary.get());
    if (full.isEmpty())
        return result;
    result.fullSize = full;
    result.depth = depthOf(opened.primary.get());
    if (boundingSide > 0) {
        const Handle thumb =
            usableThumbnail(opened.primary.get(), full, fittedSize(full, boundingSide));
        if (thumb && handleDecodingBytes(thumb.get()) <= budgetBytes) {
            result.image = decodeHandle(opened.context.get(), thumb.get());
            result.fromEmbeddedThumbnail = !result.image.isNull();
        }
    }
    if (result.image.isNull()) {
        if (handleDecodingBytes(opened.primary.get()) > budgetBytes)
            return result;
        result.image = decodeHandle(opened.context.get(), opened.primary.get());
    }
    return result;
}

} // namespace lmx
