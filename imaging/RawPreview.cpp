#include "imaging/RawPreview.h"

#include <libraw/libraw.h>

#include <algorithm>
#include <cstring>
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

enum class PreviewKind { None, Jpeg, Rgb8 };

// LibRaw parses the file and says where its preview lies and how it is stored; the preview's
// bytes are taken from the buffer here. LibRaw's own unpacking of previews is not safe on
// crafted files, and a preview inside the file needs none of it.
class PreviewLocator : public LibRaw
{
public:
    PreviewLocator() : LibRaw(LIBRAW_OPIONS_NO_DATAERR_CALLBACK) {}

    PreviewKind kind() const
    {
        if (thumb_load_raw != nullptr) // made by decoding camera data
            return PreviewKind::None;
        if (write_thumb == &PreviewLocator::jpeg_thumb)
            return PreviewKind::Jpeg;
        if (write_thumb == &PreviewLocator::ppm_thumb)
            return PreviewKind::Rgb8;
        return PreviewKind::None;
    }
};

struct LocatedPreview
{
    std::unique_ptr<PreviewLocator> raw;
    PreviewKind kind = PreviewKind::None;
    QByteArrayView bytes; // inside the caller's buffer
};

LocatedPreview located(QByteArrayView data, qint64 budgetBytes)
{
    // The processor carries large tables: on the heap, never on a worker's stack.
    auto raw = std::make_unique<PreviewLocator>();
    raw->set_dataerror_handler(quietData, nullptr);
    raw->set_memerror_handler(quietMemory, nullptr);
    raw->imgdata.params.max_raw_memory_mb = unsigned(std::max<qint64>(1, budgetBytes >> 20));
    // LibRaw only reads the buffer.
    if (raw->open_buffer(const_cast<char*>(data.data()), size_t(data.size())) != LIBRAW_SUCCESS)
        return {};
    const PreviewKind kind = raw->kind();
    const libraw_thumbnail_t& t = raw->imgdata.thumbnail;
    const qint64 offset = raw->get_internal_data_pointer()->internal_data.toffset;
    qint64 length = 0;
    if (kind == PreviewKind::Jpeg)
        length = t.tlength;
    else if (kind == PreviewKind::Rgb8 && t.twidth > 0 && t.theight > 0)
        length = qint64(t.twidth) * t.theight * 3;
    // A preview cut short by the file's end is refused, not padded.
    if (length <= 0 || offset < 0 || offset > data.size() || length > data.size() - offset)
        return {};
    LocatedPreview found;
    found.raw = std::move(raw);
    found.kind = kind;
    found.bytes = data.sliced(offset, length);
    return found;
}

} // namespace

bool RawPreview::hasPreview(QByteArrayView data)
{
    return located(data, 64LL << 20).kind != PreviewKind::None;
}

std::optional<RawPreview> RawPreview::read(QByteArrayView data, qint64 budgetBytes)
{
    const LocatedPreview found = located(data, budgetBytes);
    if (found.kind == PreviewKind::None)
        return std::nullopt;
    const libraw_thumbnail_t& t = found.raw->imgdata.thumbnail;
    // Its pixels as the decoder will hold them and as a picture.
    if (qint64(t.twidth) * t.theight * (3 + 4) > budgetBytes)
        return std::nullopt;
    RawPreview preview;
    if (found.kind == PreviewKind::Jpeg) {
        if (!found.bytes.startsWith(QByteArrayView("\xFF\xD8", 2)))
            return std::nullopt;
        preview.jpeg = found.bytes.toByteArray();
    } else {
        const int width = t.twidth;
        const int height = t.theight;
        QImage bitmap(width, height, QImage::Format_RGB888);
        if (bitmap.isNull())
            return std::nullopt;
        for (int y = 0; y < height; ++y)
            memcpy(bitmap.scanLine(y), found.bytes.data() + qsizetype(y) * width * 3,
                   size_t(width) * 3);
        preview.bitmap = std::move(bitmap);
    }
    const libraw_image_sizes_t& s = found.raw->imgdata.sizes;
    preview.orientation = exifOrientation(s.flip);
    preview.size = QSize(s.width, s.height);
    if (preview.orientation >= 5)
        preview.size.transpose();
    return preview;
}

} // namespace lmx
