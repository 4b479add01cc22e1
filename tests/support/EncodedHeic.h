#pragma once

// HEIC pictures made on the spot for benchmarks, as a camera writes them.

#include <QByteArray>
#include <QImage>

#include <libheif/heif.h>

#include <cstring>

namespace lmx::test {

namespace heic_detail {

inline heif_error appendBytes(heif_context*, const void* data, size_t size, void* userdata)
{
    static_cast<QByteArray*>(userdata)->append(static_cast<const char*>(data), qsizetype(size));
    return {heif_error_Ok, heif_suberror_Unspecified, ""};
}

} // namespace heic_detail

// With a thumbnail of 320 pixels beside the picture, or without.
inline QByteArray encodeHeic(const QImage& picture, bool withThumbnail = true)
{
    const int width = picture.width(), height = picture.height();
    heif_context* ctx = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    heif_context_get_encoder_for_format(ctx, heif_compression_HEVC, &encoder);
    heif_encoder_set_lossy_quality(encoder, 60);
    heif_encoder_set_parameter(encoder, "preset", "ultrafast");
    heif_image* image = nullptr;
    heif_image_create(width, height, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image);
    heif_image_add_plane(image, heif_channel_interleaved, width, height, 8);
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        std::memcpy(plane + qsizetype(y) * stride, rgb.constScanLine(y), size_t(width) * 3);
    heif_image_handle* handle = nullptr;
    heif_context_encode_image(ctx, image, encoder, nullptr, &handle);
    if (withThumbnail)
        heif_context_encode_thumbnail(ctx, image, handle, encoder, nullptr, 320, nullptr);
    QByteArray bytes;
    heif_writer writer{1, heic_detail::appendBytes};
    heif_context_write(ctx, &writer, &bytes);
    heif_image_handle_release(handle);
    heif_image_release(image);
    heif_encoder_release(encoder);
    heif_context_free(ctx);
    return bytes;
}

} // namespace lmx::test
