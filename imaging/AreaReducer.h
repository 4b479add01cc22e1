#pragma once

#include <QImage>
#include <QSize>

#include <cstdint>
#include <vector>

namespace lmx {

// Reduces a picture to a smaller size by the average of the area each target pixel covers,
// fed with the picture's rows as a decoder hands them over, so that no more than a row of the
// picture is held. Rows in order (addRow) keep two target rows of sums; the pieces of an
// interlaced picture (addPassRow, every dx-th pixel of a row from x0 on, rows in any order)
// keep sums for the whole target. Alpha is averaged premultiplied, as Qt's smooth scaling
// does; the result is RGB32, or ARGB32_Premultiplied for a picture with alpha.
class AreaReducer
{
public:
    enum class Pixels { Rgb8, Rgba8, Rgb16, Rgba16 }; // 16-bit samples in host order

    // target no larger than source on either side; both non-empty.
    AreaReducer(QSize source, QSize target, Pixels pixels, bool interlaced);

    // What a reducer of these sizes holds, besides the picture it makes.
    static qint64 workingBytes(QSize target, bool interlaced);

    void addRow(int y, const void* row);
    void addPassRow(int y, int x0, int dx, const void* row, int count);

    // The reduced picture once every pixel of the source has come; null otherwise.
    QImage result();

private:
    struct Span
    {
        int fullBegin = 0; // source pixels wholly inside the target pixel
        int fullEnd = 0;
        int left = -1; // the source pixel shared with the target pixel before, -1 when none
        std::uint32_t leftWeight = 0;
        int right = -1; // the one shared with the target pixel after
        std::uint32_t rightWeight = 0;
    };
    void add(int y, int x0, int dx, const void* row, int count);
    template <typename Sample, int Channels, bool Alpha>
    void sumRow(int x0, int dx, const void* row, int count);
    void addRowSums(int y);
    void finishTargetRow(int targetY);
    double* sumsOf(int targetY);

    QSize m_source;
    QSize m_target;
    Pixels m_pixels;
    bool m_interlaced;
    std::vector<Span> m_spans;            // per target column
    std::vector<std::uint64_t> m_rowSums; // one source row, per target column and channel
    std::vector<double> m_sums;           // per target row (2 or all), column and channel
    int m_openRow = 0;                    // rows in order: the first target row not finished
    qint64 m_pixelsSeen = 0;
    QImage m_image;
};

} // namespace lmx
