// lumarex-metafile wmf|emf [MAX_BYTES [SIDE]]: draws the metafile read on standard input, fitted
// in SIDE x SIDE (0: at its own size), and answers on standard output as imaging/MetafileProtocol.h
// says; a picture of more than MAX_BYTES as drawn is a failure before it is drawn. One process per
// file: whatever the metafile libraries do wrong (crash, read past a buffer, tear down fontconfig)
// ends with the process.
// "--svg wmf|emf" prints the size to draw at ("WIDTH HEIGHT" on a line) and the library's SVG
// instead, for looking into a file by hand and for the fuzz targets.
#include "MetafilePlayer.h"

#include "imaging/MetafileProtocol.h"

#include <QFile>
#include <QGuiApplication>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

QByteArray readStandardInput()
{
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return {};
    return in.readAll();
}

bool writeAll(const void* data, size_t size)
{
    return std::fwrite(data, 1, size, stdout) == size;
}

} // namespace

int main(int argc, char** argv)
{
    const bool svgOnly = argc == 3 && std::strcmp(argv[1], "--svg") == 0;
    const char* format = svgOnly ? argv[2] : argc >= 2 ? argv[1] : "";
    const bool wmf = std::strcmp(format, "wmf") == 0;
    const auto number = [](const char* text, long long& value, long long least) {
        char* end = nullptr;
        value = std::strtoll(text, &end, 10);
        return end != text && *end == '\0' && value >= least;
    };
    long long budget = -1;
    long long side = 0;
    const bool usable = (wmf || std::strcmp(format, "emf") == 0) &&
                        (svgOnly || (argc <= 4 && (argc < 3 || number(argv[2], budget, 1)) &&
                                     (argc < 4 || number(argv[3], side, 0))));
    if (!usable) {
        std::fprintf(stderr, "usage: lumarex-metafile wmf|emf [MAX_BYTES [SIDE]] < FILE\n"
                             "       lumarex-metafile --svg wmf|emf < FILE\n");
        return 2;
    }
    const QByteArray data = readStandardInput();
    // The library runs before Qt has loaded a font (see MetafilePlayer.h).
    const lmx::metafile::Svg svg =
        wmf ? lmx::metafile::wmfToSvg(data) : lmx::metafile::emfToSvg(data);
    if (!svg.ok())
        return 1;
    if (svgOnly) {
        const QByteArray size = QByteArray::number(svg.size.width()) + ' ' +
                                QByteArray::number(svg.size.height()) + '\n';
        return writeAll(size.constData(), size_t(size.size())) &&
                       writeAll(svg.text.constData(), size_t(svg.text.size())) &&
                       std::fflush(stdout) == 0
                   ? 0
                   : 1;
    }
    // Drawn at the size it is shown at, whatever size its header states.
    const QSize drawn = lmx::metafile::drawnSize(svg.size, int(std::min<long long>(side, INT_MAX)));
    // A picture the program would refuse is not drawn first.
    if (budget > 0 && qint64(drawn.width()) * drawn.height() * 4 > budget)
        return 1;

    // Drawing text needs a GUI application, never a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    const QImage image = lmx::metafile::drawSvg(svg, drawn);
    if (image.isNull() || image.format() != QImage::Format_ARGB32_Premultiplied)
        return 1;

    lmx::metafileprotocol::Header header{};
    std::memcpy(header.magic, lmx::metafileprotocol::kMagic, sizeof header.magic);
    header.width = std::uint32_t(image.width());
    header.height = std::uint32_t(image.height());
    header.fullWidth = std::uint32_t(svg.size.width());
    header.fullHeight = std::uint32_t(svg.size.height());
    bool ok = writeAll(&header, sizeof header);
    const size_t row = size_t(image.width()) * 4;
    for (int y = 0; ok && y < image.height(); ++y)
        ok = writeAll(image.constScanLine(y), row);
    return ok && std::fflush(stdout) == 0 ? 0 : 1;
}
