#include "MetafilePlayer.h"

#include "imaging/MetafileProtocol.h"
#include "platform/ByteReader.h"
#include "platform/Cp1251.h"

#include <QPainter>
#include <QSvgRenderer>
#include <QUtf8StringView>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>

#include <locale.h>

extern "C" {
#include <emf2svg.h>
#include <libwmf/api.h>
#include <libwmf/svg.h>
}

namespace lmx::metafile {
namespace {

constexpr double kScreenDpi = 96.0;
using metafileprotocol::kMaxSide;

// Both libraries print SVG numbers with printf: under a locale with a decimal comma the
// coordinates would not parse. The C numeric locale is switched for this thread only.
class CNumericLocale
{
public:
    CNumericLocale()
        : m_c(newlocale(LC_NUMERIC_MASK, "C", duplocale(LC_GLOBAL_LOCALE))),
          m_previous(m_c ? uselocale(m_c) : nullptr)
    {}
    ~CNumericLocale()
    {
        if (m_c) {
            uselocale(m_previous);
            freelocale(m_c);
        }
    }
    CNumericLocale(const CNumericLocale&) = delete;
    CNumericLocale& operator=(const CNumericLocale&) = delete;

private:
    locale_t m_c;
    locale_t m_previous;
};

bool sizeInRange(QSize size)
{
    return size.width() > 0 && size.height() > 0 && size.width() <= kMaxSide &&
           size.height() <= kMaxSide;
}

// A text of size 0 (a font of height 0 asks for the default size) would make the SVG reader warn
// for every text it draws and then fall back to its default size anyway: the declaration goes,
// and the text inherits the default size without a word.
QByteArray withoutEmptyFontSizes(QByteArray svg)
{
    static const QByteArray key = QByteArrayLiteral("font-size");
    qsizetype at = 0;
    while ((at = svg.indexOf(key, at)) >= 0) {
        qsizetype p = at + key.size();
        qsizetype valueStart = -1, end = -1;
        if (p < svg.size() && svg[p] == '=' && p + 1 < svg.size() &&
            (svg[p + 1] == '"' || svg[p + 1] == '\'')) {
            const char quote = svg[p + 1];
            valueStart = p + 2;
            const qsizetype close = svg.indexOf(quote, valueStart);
            if (close < 0)
                break;
            end = close + 1;
            p = close;
        } else if (p < svg.size() && svg[p] == ':') {
            valueStart = p + 1;
            p = valueStart;
            while (p < svg.size() && svg[p] != ';' && svg[p] != '"' && svg[p] != '\'')
                ++p;
            end = p;
        } else {
            at = p;
            continue;
        }
        bool isNumber = false;
        const double value = svg.mid(valueStart, p - valueStart).trimmed().toDouble(&isNumber);
        if (isNumber && value <= 0)
            svg.remove(at, end - at);
        else
            at = end;
    }
    return svg;
}

} // namespace

QByteArray readableSvg(const QByteArray& svg)
{
    QByteArray utf8 = withoutEmptyFontSizes(svg);
    // Text records carry the metafile's ANSI bytes as they are; the Russian code page is the
    // likely one, and the SVG reader wants UTF-8.
    if (!QUtf8StringView(utf8).isValidUtf8())
        utf8 = cp1251::decode(utf8).toUtf8();
    return utf8;
}

QSize drawnSize(QSize own, int side)
{
    if (side <= 0 || (own.width() <= side && own.height() <= side))
        return own;
    // As the program fits pictures into their squares: a single-precision ratio, truncated.
    const float ratio = float(own.width()) / float(own.height());
    if (own.width() >= own.height())
        return QSize(side, std::clamp(int(float(side) / ratio), 1, side));
    return QSize(std::clamp(int(float(side) * ratio), 1, side), side);
}

QImage drawSvg(const Svg& svg, QSize drawn)
{
    const QSize size = drawn.isEmpty() ? svg.size : drawn;
    if (svg.text.isEmpty() || !sizeInRange(svg.size) || !sizeInRange(size))
        return {};
    QSvgRenderer renderer(readableSvg(svg.text));
    if (!renderer.isValid())
        return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    return image;
}

Svg wmfToSvg(const QByteArray& data)
{
    const CNumericLocale numbers;
    wmfAPI_Options options{};
    options.function = wmf_svg_function;
    wmfAPI* api = nullptr;
    const unsigned long flags =
        WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    if (wmf_api_create(&api, flags, &options) != wmf_E_None) {
        if (api)
            wmf_api_destroy(api);
        return {};
    }
    QByteArray copy = data; // the reader wants a writable buffer
    QByteArray svg;
    unsigned int width = 0, height = 0;
    wmfD_Rect bbox{};
    bool ok = wmf_mem_open(api, reinterpret_cast<unsigned char*>(copy.data()), long(copy.size())) ==
              wmf_E_None;
    ok = ok && wmf_scan(api, 0, &bbox) == wmf_E_None;
    ok = ok && wmf_display_size(api, &width, &height, kScreenDpi, kScreenDpi) == wmf_E_None;
    if (ok && width > 0 && height > 0 && width <= unsigned(kMaxSide) &&
        height <= unsigned(kMaxSide)) {
        wmf_svg_t* device = WMF_SVG_GetData(api);
        device->out = wmf_stream_create(api, nullptr);
        device->Description = nullptr;
        device->bbox = bbox;
        device->width = width;
        device->height = height;
        const bool played = wmf_play(api, 0, &bbox) == wmf_E_None;
        char* buffer = nullptr;
        unsigned long length = 0;
        wmf_stream_destroy(api, device->out, &buffer, &length);
        // The buffer belongs to the library's allocator and goes with the API object.
        if (played && buffer)
            svg = QByteArray(buffer, qsizetype(length));
    }
    wmf_mem_close(api);
    wmf_api_destroy(api);
    if (svg.isEmpty())
        return {};
    return {svg, QSize(int(width), int(height))};
}

Svg emfToSvg(const QByteArray& data)
{
    // Header: rclFrame (left, top, right, bottom) in 0.01 mm at offset 24.
    ByteReader r(data);
    bool ok = true;
    const auto left = qint32(r.u32(24, ok));
    const auto top = qint32(r.u32(28, ok));
    const auto right = qint32(r.u32(32, ok));
    const auto bottom = qint32(r.u32(36, ok));
    if (!ok)
        return {};
    const double widthMm100 = double(right) - double(left);
    const double heightMm100 = double(bottom) - double(top);
    const long width = std::lround(widthMm100 * kScreenDpi / 2540.0);
    const long height = std::lround(heightMm100 * kScreenDpi / 2540.0);
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return {};

    QByteArray svg;
    const CNumericLocale numbers;
    QByteArray copy = data;
    generatorOptions options{};
    options.nameSpace = nullptr;
    options.verbose = false;
    options.emfplus = true;
    options.svgDelimiter = true;
    options.imgWidth = double(width);
    options.imgHeight = double(height);
    char* out = nullptr;
    size_t outLength = 0;
    const int result = emf2svg(copy.data(), size_t(copy.size()), &out, &outLength, &options);
    if (result != 0 && out)
        svg = QByteArray(out, qsizetype(outLength));
    std::free(out);
    if (svg.isEmpty())
        return {};
    return {svg, QSize(int(width), int(height))};
}

} // namespace lmx::metafile
