#include "imaging/AreaReducer.h"

#include <algorithm>
#include <cstring>

namespace lmx {
namespace {

constexpr int kChannels = 4; // sums are kept as r, g, b, a whatever the source has

bool hasAlpha(AreaReducer::Pixels pixels)
{
    return pixels == AreaReducer::Pixels::Rgba8 || pixels == AreaReducer::Pixels::Rgba16;
}

// What a summed sample is worth in units of an 8-bit result: colours with alpha are summed
// premultiplied (colour times alpha), alpha times the largest sample.
double sampleScale(AreaReducer::Pixels pixels)
{
    switch (pixels) {
    case AreaReducer::Pixels::Rgb8:
        return 1.0;
    case AreaReducer::Pixels::Rgba8:
        return 255.0;
    case AreaReducer::Pixels::Rgb16:
        return 257.0;
    case AreaReducer::Pixels::Rgba16:
        return 65535.0 * 257.0;
    }
    return 1.0;
}

template <typename Sample, int Channels, bool Alpha>
inline void addPixel(const Sample* p, std::uint64_t* sum)
{
    if constexpr (Alpha) {
        constexpr std::uint64_t kMax = Sample(~Sample(0));
        const std::uint64_t a = p[3];
        sum[0] += p[0] * a;
        sum[1] += p[1] * a;
        sum[2] += p[2] * a;
        sum[3] += a * kMax;
    } else {
        sum[0] += p[0];
        sum[1] += p[1];
        sum[2] += p[2];
    }
}

} // namespace

AreaReducer::AreaReducer(QSize source, QSize target, Pixels pixels, bool interlaced)
    : m_source(source), m_target(target), m_pixels(pixels), m_interlaced(interlaced)
{
    const qint64 sw = source.width(), tw = target.width();
    // A source pixel spans tw units, a target pixel sw: both sides then cover sw * tw units.
    m_spans.resize(size_t(tw));
    for (qint64 c = 0; c < tw; ++c) {
        Span& s = m_spans[size_t(c)];
        const qint64 start = c * sw, end = (c + 1) * sw;
        const qint64 first = start / tw;
        s.fullBegin = int(first);
        if (start % tw != 0) {
            s.left = int(first);
            s.leftWeight = std::uint32_t((first + 1) * tw - start);
            s.fullBegin = int(first + 1);
        }
        s.fullEnd = int(end / tw);
        if (end % tw != 0) {
            s.right = int(end / tw);
            s.rightWeight = std::uint32_t(end - (end / tw) * tw);
        }
    }
    m_rowSums.assign(size_t(tw) * kChannels, 0);
    m_sums.assign(size_t(interlaced ? target.height() : 2) * size_t(tw) * kChannels, 0.0);
    m_image = QImage(target,
                     hasAlpha(pixels) ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

qint64 AreaReducer::workingBytes(QSize target, bool interlaced)
{
    const qint64 tw = target.width();
    const qint64 rows = interlaced ? target.height() : 2;
    return tw * qint64(sizeof(Span)) + tw * kChannels * 8 * (1 + rows);
}

// Pixels x0, x0 + dx, ... of a source row (count of them) summed into the target columns,
// each weighted by the part of it that falls into each: wholly inside, the full weight tw.
template <typename Sample, int Channels, bool Alpha>
void AreaReducer::sumRow(int x0, int dx, const void* row, int count)
{
    const auto* p = static_cast<const Sample*>(row);
    const std::uint64_t fullWeight = std::uint64_t(m_target.width());
    // The first pass pixel at or after source column x.
    auto indexAtOrAfter = [&](int x) {
        return std::clamp(x <= x0 ? 0 : (x - x0 + dx - 1) / dx, 0, count);
    };
    auto indexOf = [&](int x) { return x >= x0 && (x - x0) % dx == 0 ? (x - x0) / dx : -1; };
    for (size_t c = 0; c < m_spans.size(); ++c) {
        const Span& s = m_spans[c];
        std::uint64_t full[kChannels] = {};
        const int begin = dx == 1 ? std::min(s.fullBegin, count) : indexAtOrAfter(s.fullBegin);
        const int end = dx == 1 ? std::min(s.fullEnd, count) : indexAtOrAfter(s.fullEnd);
        if constexpr (sizeof(Sample) == 1 && !Alpha) {
            // Most of the work: 8-bit colours need no more than 32 bits for a target pixel's row.
            std::uint32_t r = 0, g = 0, b = 0;
            const Sample* q = p + qsizetype(begin) * Channels;
            for (int i = begin; i < end; ++i, q += Channels) {
                r += q[0];
                g += q[1];
                b += q[2];
            }
            full[0] = r;
            full[1] = g;
            full[2] = b;
        } else {
            for (int i = begin; i < end; ++i)
                addPixel<Sample, Channels, Alpha>(p + qsizetype(i) * Channels, full);
        }
        std::uint64_t* out = &m_rowSums[c * kChannels];
        for (int k = 0; k < kChannels; ++k)
            out[k] = full[k] * fullWeight;
        for (const auto& [x, weight] :
             {std::pair{s.left, s.leftWeight}, {s.right, s.rightWeight}}) {
            const int i = x < 0 ? -1 : indexOf(x);
            if (i < 0 || i >= count)
                continue;
            std::uint64_t part[kChannels] = {};
            addPixel<Sample, Channels, Alpha>(p + qsizetype(i) * Channels, part);
            for (int k = 0; k < kChannels; ++k)
                out[k] += part[k] * weight;
        }
    }
}

double* AreaReducer::sumsOf(int targetY)
{
    const int slot = m_interlaced ? targetY : targetY % 2;
    return &m_sums[size_t(slot) * size_t(m_target.width()) * kChannels];
}

void AreaReducer::addRowSums(int y)
{
    const qint64 sh = m_source.height(), th = m_target.height();
    const qint64 start = qint64(y) * th;
    const int ty = int(start / sh);
    if (!m_interlaced)
        for (; m_openRow < ty; ++m_openRow)
            finishTargetRow(m_openRow);
    const qint64 first = std::min(qint64(ty + 1) * sh, start + th) - start;
    const size_t n = m_rowSums.size();
    double* to = sumsOf(ty);
    for (size_t i = 0; i < n; ++i)
        to[i] += double(m_rowSums[i]) * double(first);
    if (first < th) {
        double* next = sumsOf(ty + 1);
        for (size_t i = 0; i < n; ++i)
            next[i] += double(m_rowSums[i]) * double(th - first);
    }
}

void AreaReducer::finishTargetRow(int targetY)
{
    double* sums = sumsOf(targetY);
    if (m_image.isNull())
        return;
    const double scale =
        1.0 / (double(m_source.width()) * double(m_source.height()) * sampleScale(m_pixels));
    auto* line = reinterpret_cast<QRgb*>(m_image.scanLine(targetY));
    const bool alpha = hasAlpha(m_pixels);
    for (int c = 0; c < m_target.width(); ++c) {
        const double* s = sums + size_t(c) * kChannels;
        auto level = [&](int k) { return std::clamp(int(s[k] * scale + 0.5), 0, 255); };
        if (alpha) {
            const int a = level(3);
            line[c] = qRgba(std::min(level(0), a), std::min(level(1), a), std::min(level(2), a), a);
        } else {
            line[c] = qRgb(level(0), level(1), level(2));
        }
    }
    if (!m_interlaced)
        std::fill(sums, sums + size_t(m_target.width()) * kChannels, 0.0);
}

void AreaReducer::addRow(int y, const void* row)
{
    // In order, each once.
    if (m_interlaced || y < 0 || y >= m_source.height() ||
        m_pixelsSeen != qint64(y) * m_source.width())
        return;
    add(y, 0, 1, row, m_source.width());
}

void AreaReducer::addPassRow(int y, int x0, int dx, const void* row, int count)
{
    if (!m_interlaced || y < 0 || y >= m_source.height() || x0 < 0 || dx < 1 || count < 1 ||
        qint64(x0) + qint64(count - 1) * dx >= m_source.width())
        return;
    add(y, x0, dx, row, count);
}

void AreaReducer::add(int y, int x0, int dx, const void* row, int count)
{
    switch (m_pixels) {
    case Pixels::Rgb8:
        sumRow<std::uint8_t, 3, false>(x0, dx, row, count);
        break;
    case Pixels::Rgba8:
        sumRow<std::uint8_t, 4, true>(x0, dx, row, count);
        break;
    case Pixels::Rgb16:
        sumRow<std::uint16_t, 3, false>(x0, dx, row, count);
        break;
    case Pixels::Rgba16:
        sumRow<std::uint16_t, 4, true>(x0, dx, row, count);
        break;
    }
    addRowSums(y);
    m_pixelsSeen += count;
}

QImage AreaReducer::result()
{
    if (m_pixelsSeen != qint64(m_source.width()) * m_source.height() || m_image.isNull())
        return {};
    if (m_interlaced)
        m_openRow = 0;
    for (; m_openRow < m_target.height(); ++m_openRow)
        finishTargetRow(m_openRow);
    return m_image;
}

} // namespace lmx
