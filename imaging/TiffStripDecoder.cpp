#include "imaging/TiffStripDecoder.h"

#include "imaging/AreaReducer.h"
#include "imaging/FitIntoSquare.h"

#include <cstring>
#include <memory>
#include <vector>

#include <tiffio.h>

namespace lmx {
namespace {

// The file's bytes as libtiff's input: mapped, so that strips are decoded in place.
struct Input
{
    QByteArrayView data;
    qint64 position = 0;
};

tmsize_t readInput(thandle_t handle, void* out, tmsize_t size)
{
    auto* in = static_cast<Input*>(handle);
    const qint64 n = std::clamp<qint64>(in->data.size() - in->position, 0, qint64(size));
    std::memcpy(out, in->data.data() + in->position, size_t(n));
    in->position += n;
    return tmsize_t(n);
}

tmsize_t writeNothing(thandle_t, void*, tmsize_t)
{
    return 0;
}

toff_t seekInput(thandle_t handle, toff_t offset, int whence)
{
    auto* in = static_cast<Input*>(handle);
    qint64 base = 0;
    if (whence == SEEK_CUR)
        base = in->position;
    else if (whence == SEEK_END)
        base = in->data.size();
    if (offset > toff_t(INT64_MAX) - toff_t(base))
        return toff_t(-1);
    in->position = base + qint64(offset);
    return toff_t(in->position);
}

int closeInput(thandle_t)
{
    return 0;
}

toff_t inputSize(thandle_t handle)
{
    return toff_t(static_cast<Input*>(handle)->data.size());
}

int mapInput(thandle_t handle, void** base, toff_t* size)
{
    auto* in = static_cast<Input*>(handle);
    *base = const_cast<char*>(in->data.data());
    *size = toff_t(in->data.size());
    return 1;
}

void unmapInput(thandle_t, void*, toff_t) {}

int quiet(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

struct TiffCloser
{
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

struct OptionsFree
{
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

struct Layout
{
    QSize size;
    int samples = 0; // 1 grey, 3 RGB, 4 RGB and alpha
    int bits = 0;
};

// The pictures this reader takes; an empty size for the rest.
Layout layoutOf(TIFF* tiff)
{
    Layout none;
    std::uint32_t width = 0, height = 0;
    std::uint16_t samples = 0, bits = 0, photometric = 0, planar = 0, orientation = 0, format = 0;
    std::uint16_t extraCount = 0;
    std::uint16_t* extra = nullptr;
    if (TIFFIsTiled(tiff) || !TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) ||
        !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height) ||
        !TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric))
        return none;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &orientation);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &format);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
    if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu ||
        (bits != 8 && bits != 16) || orientation != ORIENTATION_TOPLEFT ||
        format != SAMPLEFORMAT_UINT || (planar != PLANARCONFIG_CONTIG && samples > 1))
        return none;
    const bool grey = photometric == PHOTOMETRIC_MINISBLACK && samples == 1 && extraCount == 0;
    const bool rgb = photometric == PHOTOMETRIC_RGB && samples == 3 && extraCount == 0;
    const bool rgba = photometric == PHOTOMETRIC_RGB && samples == 4 && extraCount == 1 && extra &&
                      extra[0] == EXTRASAMPLE_UNASSALPHA;
    if (!grey && !rgb && !rgba)
        return none;
    return {QSize(int(width), int(height)), int(samples), int(bits)};
}

// A grey row as RGB, in place from its end (the buffer holds the RGB row).
template <typename Sample> void greyToRgb(void* row, int width)
{
    auto* p = static_cast<Sample*>(row);
    for (int x = width - 1; x >= 0; --x)
        p[3 * x] = p[3 * x + 1] = p[3 * x + 2] = p[x];
}

} // namespace

ImageDecoder::Result TiffStripDecoder::decode(QByteArrayView data, int boundingSide,
                                              qint64 budgetBytes,
                                              const ImageDecoder::PausePoint& pausePoint)
{
    ImageDecoder::Result result;
    result.format = ImageFormat::Tiff;
    if (boundingSide <= 0 || data.isEmpty())
        return result;
    Input input{data, 0};
    const std::unique_ptr<TIFFOpenOptions, OptionsFree> options(TIFFOpenOptionsAlloc());
    if (!options)
        return result;
    // Every allocation of libtiff's, a strip's buffer among them, within the budget.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), tmsize_t(budgetBytes));
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), quiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), quiet, nullptr);
    const std::unique_ptr<TIFF, TiffCloser> tiff(
        TIFFClientOpenExt("picture", "r", &input, readInput, writeNothing, seekInput, closeInput,
                          inputSize, mapInput, unmapInput, options.get()));
    if (!tiff)
        return result;
    const Layout layout = layoutOf(tiff.get());
    if (layout.size.isEmpty())
        return result;
    const tmsize_t scanline = TIFFScanlineSize(tiff.get());
    const qint64 sampleBytes = layout.bits / 8;
    if (scanline != tmsize_t(qint64(layout.size.width()) * layout.samples * sampleBytes))
        return result;
    const bool alpha = layout.samples == 4;
    const qint64 rowBytes = qint64(layout.size.width()) * (alpha ? 4 : 3) * sampleBytes;
    const QSize target = fittedSize(layout.size, boundingSide);
    // The largest strip is what libtiff may hold of a compressed file while it decodes.
    qint64 strip = 0;
    const std::uint32_t strips = TIFFNumberOfStrips(tiff.get());
    for (std::uint32_t i = 0; i < strips; ++i)
        strip = std::max<qint64>(strip, qint64(TIFFGetStrileByteCount(tiff.get(), i)));
    const qint64 needed = 2 * rowBytes + strip + scanline +
                          AreaReducer::workingBytes(target, false) +
                          qint64(target.width()) * target.height() * 4;
    if (needed > budgetBytes)
        return result;
    const AreaReducer::Pixels pixels =
        layout.bits == 8 ? (alpha ? AreaReducer::Pixels::Rgba8 : AreaReducer::Pixels::Rgb8)
                         : (alpha ? AreaReducer::Pixels::Rgba16 : AreaReducer::Pixels::Rgb16);
    AreaReducer reducer(layout.size, target, pixels, false);
    std::vector<unsigned char> row(size_t(std::max<qint64>(rowBytes, scanline)));
    for (int y = 0; y < layout.size.height(); ++y) {
        if (pausePoint)
            pausePoint();
        if (TIFFReadScanline(tiff.get(), row.data(), std::uint32_t(y), 0) < 0)
            return result;
        if (layout.samples == 1) {
            if (layout.bits == 8)
                greyToRgb<std::uint8_t>(row.data(), layout.size.width());
            else
                greyToRgb<std::uint16_t>(row.data(), layout.size.width());
        }
        reducer.addRow(y, row.data());
    }
    result.image = reducer.result();
    if (!result.image.isNull())
        result.fullSize = layout.size;
    return result;
}

} // namespace lmx
