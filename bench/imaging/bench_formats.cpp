// Reduced decodes of today's formats against decoding the whole picture, both in this run, on
// 12-megapixel pictures made here: a HEIC with the 320-pixel thumbnail phones write (used for a
// 128 square), and a lossy WebP (scaled by libwebp while it decodes).
#include "imaging/ImageDecoder.h"
#include "support/EncodedHeic.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <webp/encode.h>

#include <cstdio>
#include <cstring>

using namespace lmx;

namespace {

// Draws one synthetic picture, encodes it in memory as HEIC and as WebP, and times ImageDecoder on
// both, whole and reduced. main fills the two global byte arrays before it registers the
// benchmarks, which keep only pointers to them, so the arrays must stay in place and unchanged
// until the run ends.
constexpr int kWidth = 4000, kHeight = 3000;
QByteArray g_heic, g_webp;

// The cast to uchar wraps the gradients at 256: red at x = 3999, y = 2999 is 30992 / 31 = 999,
// stored as 231. The x ^ y term adds 0 to 15 to green, which gives the encoders fine texture to
// work on.
QImage photograph()
{
    QImage image(kWidth, kHeight, QImage::Format_RGB888);
    for (int y = 0; y < kHeight; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < kWidth; ++x) {
            line[3 * x] = uchar((x * 7 + y) / 31);
            line[3 * x + 1] = uchar((y * 5) / 23 + ((x ^ y) & 15));
            line[3 * x + 2] = uchar((x + y) / 27);
        }
    }
    // The painter is a temporary, so it has finished with the image before the image is returned.
    QPainter(&image).fillRect(300, 300, 800, 600, Qt::red);
    return image;
}

using lmx::test::encodeHeic;

QByteArray encodeWebp(const QImage& rgb)
{
    uint8_t* out = nullptr;
    const size_t size =
        WebPEncodeRGB(rgb.constBits(), kWidth, kHeight, int(rgb.bytesPerLine()), 75, &out);
    // Copies the bytes, so libwebp's buffer can be released at once. A failed encode has size 0
    // and gives an empty array, which main checks for.
    QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(size));
    WebPFree(out);
    return bytes;
}

void BM_Decode(benchmark::State& state, const QByteArray* data, int side)
{
    bool thumbnail = false;
    for (auto _ : state) {
        const ImageDecoder::Result r =
            ImageDecoder::decodeData(*data, side, ImageDecoder::kThumbnailBudgetBytes * 2);
        // fullSize must be the size of the original even when the pixels came from the small
        // thumbnail.
        if (!r.ok() || r.fullSize != QSize(kWidth, kHeight)) {
            state.SkipWithError("decode failed");
            return;
        }
        thumbnail = r.fromEmbeddedThumbnail;
        benchmark::DoNotOptimize(r.image.constBits());
    }
    // 1 means that the last decode used the embedded thumbnail, so its time is not that of
    // reducing the main picture.
    state.counters["embedded_thumbnail"] = thumbnail ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QImage picture = photograph();
    g_heic = encodeHeic(picture);
    g_webp = encodeWebp(picture);
    if (g_heic.isEmpty() || g_webp.isEmpty()) {
        std::fprintf(stderr, "could not make the pictures\n");
        return 1;
    }
    std::fprintf(stderr, "HEIC %lld bytes, WebP %lld bytes, %dx%d\n", qint64(g_heic.size()),
                 qint64(g_webp.size()), kWidth, kHeight);
    for (const auto& [name, data] : {std::pair{"heic", &g_heic}, std::pair{"webp", &g_webp}}) {
        // Side 0 asks for the whole picture. With two formats this makes four benchmarks, from
        // heic/whole to webp/reduced_128.
        for (int side : {0, 128})
            benchmark::RegisterBenchmark(
                (std::string(name) + (side ? "/reduced_128" : "/whole")).c_str(), BM_Decode, data,
                side)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
