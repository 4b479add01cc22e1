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

tmsize_t readDevice(thandle_t handle, void* out, tmsize_t size)
{
    return tmsize_t(static_cast<QIODevice*>(handle)->read(static_cast<char*>(out), qint64(size)));
}

toff_t seekDevice(thandle_t handle, toff_t offset, int whence)
{
    auto* device = static_cast<QIODevice*>(handle);
    const qint64 base = whence == SEEK_CUR   ? device->pos()
                        : whence == SEEK_END ? device->size()
                                             : 0;
    if (offset > toff_t(INT64_MAX) - toff_t(base) || !device->seek(base + qint64(offset)))
        return toff_t(-1);
    return toff_t(device->pos());
}

toff_t deviceSize(thandle_t handle)
{
    return toff_t(static_cast<QIODevice*>(handle)->size());
}

int noMap(thandle_t, void**, toff_t*)
{
    return 0;
}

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
    QSize tile; // empty for strips
};

// Tiles are multiples of 16 pixels on each side; anything else is no writer's file.
QSize tileOf(TIFF* tiff)
{
    std::uint32_t width = 0, height = 0;
    if (!TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &width) ||
        !TIFFGetField(tiff, TIFFTAG_TILELENGTH, &height) || width == 0 || height == 0 ||
        width % 16 != 0 || height % 16 != 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu)
        return {};
    return QSize(int(width), int(height));
}

// The pictures this reader takes; an empty size for the rest.
Layout layoutOf(TIFF* tiff)
{
    Layout none;
    std::uint32_t width = 0, height = 0;
    std::uint16_t samples = 0, bits = 0, photometric = 0, planar = 0, orientation = 0, format = 0;
    std::uint16_t extraCount = 0;
    std::uint16_t* extra = nullptr;
    const QSize tile = TIFFIsTiled(tiff) ? tileOf(tiff) : QSize();
    if ((TIFFIsTiled(tiff) && tile.isEmpty()) || !TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) ||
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
    return {QSize(int(width), int(height)), int(samples), int(bits), tile};
}

// A grey row as RGB, in place from its end (the buffer holds the RGB row).
template <typename Sample> void greyToRgb(void* row, int width)
{
    auto* p = static_cast<Sample*>(row);
    for (int x = width - 1; x >= 0; --x)
        p[3 * x] = p[3 * x + 1] = p[3 * x + 2] = p[x];
}

using Options = std::unique_ptr<TIFFOpenOptions, OptionsFree>;

Options quietOptions(qint64 budgetBytes)
{
    Options options(TIFFOpenOptionsAlloc());
    if (!options)
        return options;
    // Every allocation of libtiff's, a strip's buffer among them, within the budget.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), tmsize_t(budgetBytes));
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), quiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), quiet, nullptr);
    return options;
}

qint64 pixelBytes(const Layout& layout)
{
    return qint64(layout.samples) * (layout.bits / 8);
}

// A row as the reducer takes it: grey widened to RGB.
qint64 reducerRowBytes(const Layout& layout)
{
    return qint64(layout.size.width()) * (layout.samples == 4 ? 4 : 3) * (layout.bits / 8);
}

// A row of tiles as one band of rows, a tile decoded at a time and the largest stored tile
// read; -1 when the tiles are not laid out as this reader copies them.
qint64 tileBandBytes(TIFF* tiff, const Layout& layout)
{
    const QSize tile = layout.tile;
    const qint64 tileBytes = qint64(TIFFTileSize64(tiff));
    if (tileBytes != qint64(tile.width()) * tile.height() * pixelBytes(layout))
        return -1;
    const std::uint32_t tiles = TIFFNumberOfTiles(tiff);
    const qint64 across = (qint64(layout.size.width()) + tile.width() - 1) / tile.width();
    const qint64 down = (qint64(layout.size.height()) + tile.height() - 1) / tile.height();
    if (qint64(tiles) != across * down)
        return -1;
    qint64 stored = 0;
    for (std::uint32_t i = 0; i < tiles; ++i)
        stored = std::max<qint64>(stored, qint64(TIFFGetStrileByteCount(tiff, i)));
    const qint64 bandRows = std::min(tile.height(), layout.size.height());
    return bandRows * reducerRowBytes(layout) + tileBytes + stored;
}

// Rows and strips (or a band of tiles) held while decoding and the reduced picture; -1 for a
// picture not taken.
qint64 workingBytesOf(TIFF* tiff, const Layout& layout, int boundingSide)
{
    if (layout.size.isEmpty())
        return -1;
    const QSize target = fittedSize(layout.size, boundingSide);
    const qint64 reduced =
        AreaReducer::workingBytes(target, false) + qint64(target.width()) * target.height() * 4;
    if (!layout.tile.isEmpty()) {
        const qint64 band = tileBandBytes(tiff, layout);
        return band < 0 ? -1 : band + reduced;
    }
    const tmsize_t scanline = TIFFScanlineSize(tiff);
    const qint64 sampleBytes = layout.bits / 8;
    if (scanline != tmsize_t(qint64(layout.size.width()) * layout.samples * sampleBytes))
        return -1;
    const qint64 rowBytes = reducerRowBytes(layout);
    // The largest strip is what libtiff may hold of a compressed file while it decodes.
    qint64 strip = 0;
    const std::uint32_t strips = TIFFNumberOfStrips(tiff);
    for (std::uint32_t i = 0; i < strips; ++i)
        strip = std::max<qint64>(strip, qint64(TIFFGetStrileByteCount(tiff, i)));
    return 2 * rowBytes + strip + scanline + reduced;
}

void widenGrey(const Layout& layout, unsigned char* row)
{
    if (layout.samples != 1)
        return;
    if (layout.bits == 8)
        greyToRgb<std::uint8_t>(row, layout.size.width());
    else
        greyToRgb<std::uint16_t>(row, layout.size.width());
}

// A row of tiles at a time into a band of rows, each handed to the reducer once its band is
// whole.
bool reduceTiles(TIFF* tiff, const Layout& layout, AreaReducer& reducer,
                 const ImageDecoder::PausePoint& pausePoint)
{
    const int width = layout.size.width(), height = layout.size.height();
    const int tileWidth = layout.tile.width(), tileHeight = layout.tile.height();
    const qint64 pixel = pixelBytes(layout);
    const qint64 rowBytes = reducerRowBytes(layout);
    const tmsize_t tileBytes = TIFFTileSize(tiff);
    std::vector<unsigned char> tile(static_cast<size_t>(tileBytes));
    std::vector<unsigned char> band(size_t(std::min(tileHeight, height)) * size_t(rowBytes));
    for (int top = 0; top < height; top += tileHeight) {
        const int rows = std::min(tileHeight, height - top);
        for (int left = 0; left < width; left += tileWidth) {
            if (pausePoint)
                pausePoint();
            const std::uint32_t index =
                TIFFComputeTile(tiff, std::uint32_t(left), std::uint32_t(top), 0, 0);
            if (TIFFReadEncodedTile(tiff, index, tile.data(), tileBytes) < 0)
                return false;
            const qint64 columns = std::min(tileWidth, width - left);
            for (int r = 0; r < rows; ++r)
                std::memcpy(&band[size_t(r * rowBytes + left * pixel)],
                            &tile[size_t(qint64(r) * tileWidth * pixel)], size_t(columns * pixel));
        }
        for (int r = 0; r < rows; ++r) {
            unsigned char* row = &band[size_t(r * rowBytes)];
            widenGrey(layout, row);
            reducer.addRow(top + r, row);
        }
    }
    return true;
}

// A file that is one picture and nothing else: a second directory, SubIFDs or a DNG version may
// be a camera's raw file, which is shown by its preview.
bool plainTiff(TIFF* tiff)
{
    void* unused = nullptr;
    std::uint16_t count = 0;
    return !TIFFGetField(tiff, TIFFTAG_SUBIFD, &count, &unused) &&
           !TIFFGetField(tiff, TIFFTAG_DNGVERSION, &unused) && TIFFLastDirectory(tiff);
}

std::unique_ptr<TIFF, TiffCloser> openDevice(QIODevice& file, const Options& options)
{
    if (!options || !file.seek(0))
        return {};
    // A Canon raw file is a TIFF with its own mark after the header.
    if (file.peek(10).mid(8) == "CR")
        return {};
    // Not mapped: the file is read a strip at a time.
    return std::unique_ptr<TIFF, TiffCloser>(
        TIFFClientOpenExt("picture", "rm", &file, readDevice, writeNothing, seekDevice, closeInput,
                          deviceSize, noMap, unmapInput, options.get()));
}

ImageDecoder::Result decodeOpened(TIFF* tiff, int boundingSide, qint64 budgetBytes,
                                  const ImageDecoder::PausePoint& pausePoint)
{
    ImageDecoder::Result result;
    result.format = ImageFormat::Tiff;
    const Layout layout = layoutOf(tiff);
    const qint64 needed = workingBytesOf(tiff, layout, boundingSide);
    if (needed < 0 || needed > budgetBytes)
        return result;
    const bool alpha = layout.samples == 4;
    const QSize target = fittedSize(layout.size, boundingSide);
    const AreaReducer::Pixels pixels =
        layout.bits == 8 ? (alpha ? AreaReducer::Pixels::Rgba8 : AreaReducer::Pixels::Rgb8)
                         : (alpha ? AreaReducer::Pixels::Rgba16 : AreaReducer::Pixels::Rgb16);
    AreaReducer reducer(layout.size, target, pixels, false);
    if (!layout.tile.isEmpty()) {
        if (!reduceTiles(tiff, layout, reducer, pausePoint))
            return result;
    } else {
        const qint64 scanline = TIFFScanlineSize(tiff);
        std::vector<unsigned char> row(size_t(std::max(reducerRowBytes(layout), scanline)));
        for (int y = 0; y < layout.size.height(); ++y) {
            if (pausePoint)
                pausePoint();
            if (TIFFReadScanline(tiff, row.data(), std::uint32_t(y), 0) < 0)
                return result;
            widenGrey(layout, row.data());
            reducer.addRow(y, row.data());
        }
    }
    result.image = reducer.result();
    if (!result.image.isNull()) {
        result.fullSize = layout.size;
        result.depth =
            tiffStoredDepth(layout.samples == 1 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB,
                            layout.samples, layout.bits, alpha);
    }
    return result;
}

} // namespace

qint64 TiffStripDecoder::workingBytes(QIODevice& file, int boundingSide, bool* fromFile)
{
    *fromFile = false;
    if (boundingSide <= 0)
        return -1;
    const auto tiff = openDevice(file, quietOptions(64LL << 20));
    if (!tiff)
        return -1;
    const qint64 bytes = workingBytesOf(tiff.get(), layoutOf(tiff.get()), boundingSide);
    *fromFile = bytes >= 0 && plainTiff(tiff.get());
    return bytes;
}

int TiffStripDecoder::storedDepth(QIODevice& file)
{
    const auto tiff = openDevice(file, quietOptions(64LL << 20));
    if (!tiff)
        return -1;
    std::uint16_t samples = 0, bits = 0, photometric = 0, extraCount = 0;
    std::uint16_t* extra = nullptr;
    if (!TIFFGetField(tiff.get(), TIFFTAG_PHOTOMETRIC, &photometric))
        return -1;
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
    bool alpha = false;
    for (int i = 0; extra && i < extraCount && i < 8; ++i)
        alpha = alpha || extra[i] == EXTRASAMPLE_ASSOCALPHA || extra[i] == EXTRASAMPLE_UNASSALPHA;
    return tiffStoredDepth(photometric, samples, bits, alpha);
}

ImageDecoder::Result TiffStripDecoder::decodeFile(QIODevice& file, int boundingSide,
                                                  qint64 budgetBytes,
                                                  const ImageDecoder::PausePoint& pausePoint)
{
    ImageDecoder::Result result;
    result.format = ImageFormat::Tiff;
    if (boundingSide <= 0)
        return result;
    const auto tiff = openDevice(file, quietOptions(budgetBytes));
    if (!tiff || !plainTiff(tiff.get()))
        return result;
    return decodeOpened(tiff.get(), boundingSide, budgetBytes, pausePoint);
}

ImageDecoder::Result TiffStripDecoder::decode(QByteArrayView data, int boundingSide,
                                              qint64 budgetBytes,
                                              const ImageDecoder::PausePoint& pausePoint)
{
    ImageDecoder::Result result;
    result.format = ImageFormat::Tiff;
    if (boundingSide <= 0 || data.isEmpty())
        return result;
    Input input{data, 0};
    const Options options = quietOptions(budgetBytes);
    if (!options)
        return result;
    const std::unique_ptr<TIFF, TiffCloser> tiff(
        TIFFClientOpenExt("picture", "r", &input, readInput, writeNothing, seekInput, closeInput,
                          inputSize, mapInput, unmapInput, options.get()));
    if (!tiff)
        return result;
    return decodeOpened(tiff.get(), boundingSide, budgetBytes, pausePoint);
}

} // namespace lmx
