#include "imaging/RawPreview.h"

#include <libraw/libraw.h>

#include <memory>

namespace lmx {
namespace {

void quietData(void*, const char*, const int) {}
void quietMemory(void*, const char*, const char*) {}

// LibRaw's orientation codes (bit 2 transposes, bit 1 flips rows, bit 0 columns) as Exif's.
int exifOrientation(int flip)
{
    static constexpr int kExif[8] = {1, 2, 4, 3, 5, 8, 6, 7};
    return flip >= 0 && flip < 8 ? kExif[flip] : 1;
}

std::unique_ptr<LibRaw> opened(QByteArrayView data, qint64 budgetBytes)
{
    // The processor carries large tables: on the heap, never on a worker's stack.
    auto raw = std::make_unique<LibRaw>(LIBRAW_OPIONS_NO_DATAERR_CALLBACK);
    raw->set_dataerror_handler(quietData, nullptr);
    raw->set_memerror_handler(quietMemory, nullptr);
    raw->imgdata.params.max_raw_memory_mb = unsigned(std::max<qint64>(1, budgetBytes >> 20));
    // LibRaw only reads the buffer.
    if (raw->open_buffer(const_cast<char*>(data.data()), size_t(data.size())) != LIBRAW_SUCCESS)
        return nullptr;
    // The kind of preview is known only once it is unpacked; its place and size before.
    const libraw_thumbnail_t& t = raw->imgdata.thumbnail;
    // The preview lies inside the file: LibRaw would read a cut one short and hand over the
    // rest as zeros.
    const qint64 offset = raw->get_internal_data_pointer()->internal_data.toffset;
    if (t.tlength == 0 || offset < 0 || offset > data.size() ||
        qint64(t.tlength) > data.size() - offset)
        return nullptr;
    return raw;
}

} // namespace

bool RawPreview::hasPreview(QByteArrayView data)
{
    return opened(data, 64LL << 20) != nullptr;
}

std::optional<RawPreview> RawPreview::read(QByteArrayView data, qint64 budgetBytes)
{
    const std::unique_ptr<LibRaw> raw = opened(data, budgetBytes);
    if (!raw)
        return std::nullopt;
    const libraw_thumbnail_t& t = raw->imgdata.thumbnail;
    // Its pixels as LibRaw hands them over and as a picture.
    if (qint64(t.twidth) * t.theight * (3 + 4) > budgetBytes)
        return std::nullopt;
    if (raw->unpack_thumb() != LIBRAW_SUCCESS || !t.thumb ||
        (t.tformat != LIBRAW_THUMBNAIL_JPEG && t.tformat != LIBRAW_THUMBNAIL_BITMAP))
        return std::nullopt;
    RawPreview preview;
    if (t.tformat == LIBRAW_THUMBNAIL_JPEG) {
        preview.jpeg = QByteArray(t.thumb, qsizetype(t.tlength));
    } else {
        const int width = t.twidth;
        const int height = t.theight;
        if (width <= 0 || height <= 0 || t.tcolors != 3 ||
            qint64(t.tlength) < qint64(width) * height * 3)
            return std::nullopt;
        QImage bitmap(width, height, QImage::Format_RGB888);
        if (bitmap.isNull())
            return std::nullopt;
        for (int y = 0; y < height; ++y)
            memcpy(bitmap.scanLine(y), t.thumb + qsizetype(y) * width * 3, size_t(width) * 3);
        preview.bitmap = std::move(bitmap);
    }
    const libraw_image_sizes_t& s = raw->imgdata.sizes;
    preview.orientation = exifOrientation(s.flip);
    preview.size = QSize(s.width, s.height);
    if (preview.orientation >= 5)
        preview.size.transpose();
    return preview;
}

} // namespace lmx
