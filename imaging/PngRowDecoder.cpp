#include "imaging/PngRowDecoder.h"

#include "imaging/AreaReducer.h"
#include "imaging/FitIntoSquare.h"

#include <QSysInfo>

#include <csetjmp>
#include <memory>
#include <vector>

#include <png.h>

namespace lmx {
namespace {

// libpng's own working rows (the row being unfiltered and the one before it, in the file's
// format), the zlib window and the reader's state.
constexpr qint64 kReaderBytes = 64 * 1024;

struct Reading
{
    QIODevice* device = nullptr;
    const ImageDecoder::PausePoint* pausePoint = nullptr;
    qint64 budgetBytes = 0;
    int boundingSide = 0;
    png_structp png = nullptr;
    png_infop info = nullptr;
    QSize stored;
    std::unique_ptr<AreaReducer> reducer;
    std::vector<unsigned char> row;

    ~Reading() { png_destroy_read_struct(&png, &info, nullptr); }
};

[[noreturn]] void onError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

void readFromDevice(png_structp png, png_bytep out, size_t length)
{
    auto* r = static_cast<Reading*>(png_get_io_ptr(png));
    if (*r->pausePoint)
        (*r->pausePoint)();
    if (r->device->read(reinterpret_cast<char*>(out), qint64(length)) != qint64(length))
        png_error(png, "cut short");
}

// Everything libpng may jump out of. Only trivially destroyed locals live here: the state it
// builds is the caller's.
bool readRows(Reading& r)
{
    if (setjmp(png_jmpbuf(r.png)))
        return false;
    // The chunks' CRCs already cover every compressed byte; the stream's own checksum over the
    // inflated rows would cost a tenth of the decode for nothing more.
    png_set_option(r.png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    png_read_info(r.png, r.info);
    const png_uint_32 width = png_get_image_width(r.png, r.info);
    const png_uint_32 height = png_get_image_height(r.png, r.info);
    const int interlace = png_get_interlace_type(r.png, r.info);
    if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu)
        return false;
    r.stored = QSize(int(width), int(height));
    // Palette, grey and transparency become RGB or RGBA of 8 or 16 bits; no gamma, as Qt.
    png_set_expand(r.png);
    png_set_gray_to_rgb(r.png);
    if (png_get_bit_depth(r.png, r.info) == 16 && QSysInfo::ByteOrder == QSysInfo::LittleEndian)
        png_set_swap(r.png);
    png_read_update_info(r.png, r.info);
    const int channels = png_get_channels(r.png, r.info);
    const int depth = png_get_bit_depth(r.png, r.info);
    const size_t rowBytes = png_get_rowbytes(r.png, r.info);
    if ((channels != 3 && channels != 4) || (depth != 8 && depth != 16) ||
        rowBytes != size_t(width) * size_t(channels) * size_t(depth / 8))
        return false;
    const bool interlaced = interlace == PNG_INTERLACE_ADAM7;
    const QSize target = fittedSize(r.stored, r.boundingSide);
    const qint64 needed = kReaderBytes + 3 * qint64(rowBytes) +
                          AreaReducer::workingBytes(target, interlaced) +
                          qint64(target.width()) * target.height() * 4;
    if (needed > r.budgetBytes)
        return false;
    const AreaReducer::Pixels pixels =
        depth == 8 ? (channels == 4 ? AreaReducer::Pixels::Rgba8 : AreaReducer::Pixels::Rgb8)
                   : (channels == 4 ? AreaReducer::Pixels::Rgba16 : AreaReducer::Pixels::Rgb16);
    r.reducer = std::make_unique<AreaReducer>(r.stored, target, pixels, interlaced);
    r.row.resize(rowBytes);
    unsigned char* row = r.row.data();
    if (!interlaced) {
        for (png_uint_32 y = 0; y < height; ++y) {
            png_read_row(r.png, row, nullptr);
            r.reducer->addRow(int(y), row);
        }
    } else {
        // Without libpng's interlace handling each pass comes as a small picture of its own;
        // libpng skips the passes that hold no pixel.
        for (int pass = 0; pass < 7; ++pass) {
            const png_uint_32 cols = PNG_PASS_COLS(width, pass);
            const png_uint_32 rows = PNG_PASS_ROWS(height, pass);
            if (cols == 0 || rows == 0)
                continue;
            for (png_uint_32 i = 0; i < rows; ++i) {
                png_read_row(r.png, row, nullptr);
                r.reducer->addPassRow(int(PNG_ROW_FROM_PASS_ROW(i, pass)),
                                      int(PNG_PASS_START_COL(pass)), int(PNG_PASS_COL_OFFSET(pass)),
                                      row, int(cols));
            }
        }
    }
    // Up to the end chunk: a file cut short after its pixels is as broken as Qt finds it.
    png_read_end(r.png, nullptr);
    return true;
}

} // namespace

ImageDecoder::Result PngRowDecoder::decode(QIODevice& device, int boundingSide, qint64 budgetBytes,
                                           const ImageDecoder::PausePoint& pausePoint)
{
    ImageDecoder::Result result;
    result.format = ImageFormat::Png;
    if (boundingSide <= 0)
        return result;
    Reading r;
    r.device = &device;
    r.pausePoint = &pausePoint;
    r.budgetBytes = budgetBytes;
    r.boundingSide = boundingSide;
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    if (!r.png)
        return result;
    r.info = png_create_info_struct(r.png);
    if (!r.info)
        return result;
    png_set_read_fn(r.png, &r, readFromDevice);
    if (!readRows(r) || !r.reducer)
        return result;
    result.image = r.reducer->result();
    if (!result.image.isNull())
        result.fullSize = r.stored;
    return result;
}

} // namespace lmx
