// Thumbnails of 12-megapixel PNGs (RGB, RGBA, palette, 16-bit, interlaced), TIFFs (strips
// uncompressed and LZW, tiles of 256 pixels LZW), bitmaps (24-bit, 8-bit palette) and GIFs read
// row by row and reduced as they come, and of Adobe's CMYK JPEGs decoded scaled, against Qt's
// whole decode
// scaled smoothly (what every such thumbnail cost before) and, for PNG, against libspng decoding
// the whole picture, all in this run. Each
// figure: milliseconds per file, and the memory one decode adds at its peak (resident high-water
// mark over the resident size before it, big allocations mapped so that they are counted).
// LMX_PNG_ROUNDS (default 5): decodes per figure, the best counts.
#include "imaging/FitIntoSquare.h"
#include "imaging/ImageDecoder.h"
#include "support/AdobeCmykJpeg.h"
#include "support/LiteralGif.h"
#include "support/ProcessStatus.h"
#include "support/SyntheticPhoto.h"
#include "support/TiledTiff.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>

#include <png.h>
#include <spng.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

#include <malloc.h>

using namespace lmx;
using namespace Qt::StringLiterals;

namespace {

constexpr int kSide = 160;
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

struct Kind
{
    const char* name;
    QString path;
    const char* format = "png";
};

QImage withAlpha(const QImage& photo)
{
    QImage image = photo.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] =
                (line[x] & 0x00FFFFFFu) | (quint32(64 + (x + y) * 191 / (kWidth + kHeight)) << 24);
    }
    return image;
}

void writeQt(const QImage& image, const QString& path, const char* format = "png",
             int compression = 0)
{
    QImageWriter writer(path, format);
    writer.setQuality(80);
    writer.setCompression(compression);
    if (!writer.write(image))
        qFatal("cannot write %s", qPrintable(path));
}

// Qt writes no interlaced PNG: libpng does, RGB of 8 bits.
void writeInterlaced(const QImage& photo, const QString& path)
{
    FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!file)
        qFatal("cannot write %s", qPrintable(path));
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(photo.width()), png_uint_32(photo.height()), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const QImage rgb = photo.convertToFormat(QImage::Format_RGB888);
    std::vector<png_bytep> rows(static_cast<size_t>(rgb.height()));
    for (int y = 0; y < rgb.height(); ++y)
        rows[size_t(y)] = const_cast<png_bytep>(rgb.constScanLine(y));
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

std::vector<Kind> makeFiles(const QTemporaryDir& dir)
{
    std::fprintf(stderr, "making the pictures...\n");
    const QImage photo = test::syntheticPhoto(kWidth, kHeight, 2);
    std::vector<Kind> kinds{{"rgb8", dir.filePath(u"rgb8.png"_s)},
                            {"rgba8", dir.filePath(u"rgba8.png"_s)},
                            {"palette8", dir.filePath(u"palette8.png"_s)},
                            {"rgb16", dir.filePath(u"rgb16.png"_s)},
                            {"interlaced", dir.filePath(u"interlaced.png"_s)},
                            {"tiff", dir.filePath(u"plain.tif"_s), "tiff"},
                            {"tiff lzw", dir.filePath(u"lzw.tif"_s), "tiff"},
                            {"bmp 24", dir.filePath(u"rgb.bmp"_s), "bmp"},
                            {"bmp 8", dir.filePath(u"palette.bmp"_s), "bmp"},
                            {"gif", dir.filePath(u"cube.gif"_s), "gif"},
                            {"tiff tiled", dir.filePath(u"tiled.tif"_s), "tiff"},
                            {"jpeg cmyk", dir.filePath(u"cmyk.jpg"_s), "jpeg"}};
    writeQt(photo, kinds[0].path);
    writeQt(withAlpha(photo), kinds[1].path);
    writeQt(photo.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither), kinds[2].path);
    writeQt(photo.convertToFormat(QImage::Format_RGBX64), kinds[3].path);
    writeInterlaced(photo, kinds[4].path);
    writeQt(photo, kinds[5].path, "tiff", 0);
    writeQt(photo, kinds[6].path, "tiff", 1);
    writeQt(photo, kinds[7].path, "bmp");
    writeQt(photo.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither), kinds[8].path,
            "bmp");
    QFile gif(kinds[9].path);
    if (!gif.open(QIODevice::WriteOnly) || gif.write(test::literalGif(photo)) <= 0)
        qFatal("cannot write %s", qPrintable(kinds[9].path));
    gif.close();
    for (const auto& [kind, bytes] : {std::pair{kinds[10], test::tiledTiff(photo, 256)},
                                      std::pair{kinds[11], test::adobeCmykJpeg(photo)}}) {
        QFile file(kind.path);
        if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) <= 0)
            qFatal("cannot write %s", qPrintable(kind.path));
    }
    for (const Kind& k : kinds)
        std::fprintf(stderr, "%-11s %lld bytes\n", k.name, QFile(k.path).size());
    return kinds;
}

using lmx::test::processStatusKiB;

struct Figure
{
    double ms = 0;
    double peakMiB = 0;
};

// The best time of `rounds` runs, and the memory of the first above what was resident before.
Figure measure(const std::function<bool()>& decode, int rounds)
{
    Figure f;
    QFile clear(u"/proc/self/clear_refs"_s);
    const bool canReset = clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
    clear.close();
    const qint64 before = processStatusKiB("VmRSS:");
    if (!decode())
        qFatal("a decode failed");
    f.peakMiB = canReset ? double(processStatusKiB("VmHWM:") - before) / 1024.0 : -1;
    f.ms = 1e30;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (!decode())
            qFatal("a decode failed");
        f.ms = std::min(f.ms, double(timer.nsecsElapsed()) / 1e6);
    }
    return f;
}

// Before: the whole picture through Qt's reader, scaled smoothly, converted for drawing.
bool qtWhole(const Kind& kind)
{
    QImageReader reader(kind.path, kind.format);
    const QImage image = reader.read();
    if (image.isNull())
        return false;
    const QImage thumb =
        image
            .scaled(fittedSize(image.size(), kSide), Qt::IgnoreAspectRatio,
                    Qt::SmoothTransformation)
            .convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                     : QImage::Format_RGB32);
    return !thumb.isNull();
}

// Anchor: libspng's plain decode of the whole picture to RGBA, from the file's bytes.
bool spngWhole(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    spng_ctx* ctx = spng_ctx_new(0);
    spng_set_png_buffer(ctx, bytes.constData(), size_t(bytes.size()));
    size_t size = 0;
    bool ok = spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size) == 0;
    std::vector<unsigned char> out;
    if (ok) {
        out.resize(size);
        ok = spng_decode_image(ctx, out.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) == 0;
    }
    spng_ctx_free(ctx);
    return ok;
}

bool ours(const QString& path)
{
    return ImageDecoder::decodeFile(path, kSide, ImageDecoder::kThumbnailBudgetBytes).ok();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QImageReader::setAllocationLimit(1024);
    // Every large block mapped and unmapped: the resident high-water mark then counts each
    // decode's own memory.
    mallopt(M_MMAP_THRESHOLD, 64 * 1024);
    const int rounds = std::max(1, qEnvironmentVariableIntValue("LMX_PNG_ROUNDS") > 0
                                       ? qEnvironmentVariableIntValue("LMX_PNG_ROUNDS")
                                       : 5);
    QTemporaryDir dir;
    const std::vector<Kind> kinds = makeFiles(dir);
    QFile loadavg(u"/proc/loadavg"_s);
    loadavg.open(QIODevice::ReadOnly);
    std::printf("%dx%d pictures, thumbnails of %d, best of %d decodes, load average %s", kWidth,
                kHeight, kSide, rounds, loadavg.readAll().constData());
    std::printf("%-11s %9s %9s %9s %8s | %9s %9s %9s\n", "kind", "ours ms", "Qt ms", "spng ms",
                "ours/Qt", "ours MiB", "Qt MiB", "spng MiB");
    bool met = true;
    for (const Kind& k : kinds) {
        const Figure o = measure([&] { return ours(k.path); }, rounds);
        const Figure q = measure([&] { return qtWhole(k); }, rounds);
        const bool png = qstrcmp(k.format, "png") == 0;
        const Figure s = png ? measure([&] { return spngWhole(k.path); }, rounds) : Figure{-1, -1};
        std::printf("%-11s %9.1f %9.1f %9.1f %7.2fx | %9.2f %9.1f %9.1f\n", k.name, o.ms, q.ms,
                    s.ms, o.ms / q.ms, o.peakMiB, q.peakMiB, s.peakMiB);
        std::fflush(stdout);
        met = met && o.ms <= 0.7 * q.ms && o.peakMiB <= 4.0;
    }
    std::printf("goal: ours at most 0.7x of Qt's whole decode and at most 4 MiB a decode: %s\n",
                met ? "met" : "NOT met");
    return 0;
}
