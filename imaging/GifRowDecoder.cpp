#include "imaging/GifRowDecoder.h"

#include "imaging/AreaReducer.h"
#include "imaging/FitIntoSquare.h"
#include "imaging/PieceReader.h"

#include <array>
#include <optional>
#include <vector>

namespace lmx {
namespace {

constexpr int kCodes = 4096;
// The code table, its stack and the bytes of the blocks before the frame.
constexpr qint64 kTableBytes = kCodes * 3 + kCodes + 1 + 1024;

struct Frame
{
    QSize size;
    bool interlaced = false;
    bool alpha = false; // a control block names a transparent index
    int transparentIndex = -1;
    int minCodeSize = 0;
    std::array<QRgb, 256> colours{};
};

int u16(PieceReader& in)
{
    const int lo = in.next(), hi = in.next();
    return lo < 0 || hi < 0 ? -1 : lo | hi << 8;
}

bool readTable(PieceReader& in, int packed, Frame& f)
{
    const int entries = 2 << (packed & 7);
    for (int i = 0; i < entries; ++i) {
        const int r = in.next(), g = in.next(), b = in.next();
        if (b < 0)
            return false;
        f.colours[size_t(i)] = qRgb(r, g, b);
    }
    return true;
}

// Sub-blocks up to their terminator.
bool skipBlocks(PieceReader& in)
{
    for (;;) {
        const int length = in.next();
        if (length < 0)
            return false;
        if (length == 0)
            return true;
        if (!in.skip(length))
            return false;
    }
}

// The blocks up to the first frame's code size; nothing for a frame this reader does not take.
std::optional<Frame> readToFirstFrame(PieceReader& in)
{
    char signature[6];
    for (char& c : signature)
        c = char(in.next());
    if (QByteArrayView(signature, 6) != "GIF87a" && QByteArrayView(signature, 6) != "GIF89a")
        return std::nullopt;
    Frame f;
    // Qt gives white for indices past the table.
    f.colours.fill(qRgb(255, 255, 255));
    const int width = u16(in), height = u16(in);
    const int packed = in.next();
    if (width <= 0 || height <= 0 || packed < 0 || !in.skip(2))
        return std::nullopt;
    f.size = QSize(width, height);
    bool table = (packed & 0x80) != 0;
    if (table && !readTable(in, packed, f))
        return std::nullopt;
    for (;;) {
        const int block = in.next();
        if (block == 0x21) {
            const int label = in.next();
            if (label == 0xF9) {
                const int length = in.next();
                if (length < 4)
                    return std::nullopt;
                const int flags = in.next();
                if (!in.skip(2))
                    return std::nullopt;
                const int index = in.next();
                if (index < 0 || !in.skip(length - 4))
                    return std::nullopt;
                f.alpha = (flags & 1) != 0;
                f.transparentIndex = f.alpha ? index : -1;
            }
            if (label < 0 || !skipBlocks(in))
                return std::nullopt;
        } else if (block == 0x2C) {
            const int left = u16(in), top = u16(in), w = u16(in), h = u16(in);
            const int frame = in.next();
            if (frame < 0 || left != 0 || top != 0 || w != width || h != height)
                return std::nullopt;
            f.interlaced = (frame & 0x40) != 0;
            if ((frame & 0x80) != 0) {
                if (!readTable(in, frame, f))
                    return std::nullopt;
                table = true;
            }
            f.minCodeSize = in.next();
            if (!table || f.minCodeSize < 2 || f.minCodeSize > 8)
                return std::nullopt;
            return f;
        } else {
            return std::nullopt;
        }
    }
}

qint64 workingBytesOf(const Frame& f, QSize target)
{
    return PieceReader::kPieceBytes + kTableBytes + qint64(f.size.width()) * 5 +
           AreaReducer::workingBytes(target, f.interlaced) +
           qint64(target.width()) * target.height() * 4;
}

// The codes of the frame's sub-blocks, LSB first.
class CodeReader
{
public:
    static constexpr int kEnded = -1; // the terminator came
    static constexpr int kCut = -2;   // the file ended first

    explicit CodeReader(PieceReader& in) : m_in(in) {}
    int code(int width)
    {
        while (m_held < width) {
            if (m_left == 0) {
                const int length = m_in.next();
                if (length <= 0)
                    return length == 0 ? (m_ended = true, kEnded) : kCut;
                m_left = length;
            }
            const int b = m_in.next();
            if (b < 0)
                return kCut;
            --m_left;
            m_bits |= std::uint32_t(b) << m_held;
            m_held += 8;
        }
        const int c = int(m_bits & ((1u << width) - 1));
        m_bits >>= width;
        m_held -= width;
        return c;
    }
    // Past what is left of the frame's sub-blocks; false when the file ends first.
    bool finish() { return m_ended || (m_in.skip(m_left) && skipBlocks(m_in)); }

private:
    PieceReader& m_in;
    int m_left = 0;
    std::uint32_t m_bits = 0;
    int m_held = 0;
    bool m_ended = false;
};

// Pixels as the codes give them, handed to the reducer a row at a time in the order stored.
class RowSink
{
public:
    RowSink(const Frame& f, AreaReducer& reducer)
        : m_f(f), m_reducer(reducer), m_indices(size_t(f.size.width())),
          m_row(size_t(f.size.width()) * (f.alpha ? 4 : 3))
    {}
    bool full() const { return m_rowsDone == m_f.size.height(); }
    void put(std::uint8_t index)
    {
        m_indices[size_t(m_x++)] = index;
        if (m_x == m_f.size.width())
            endRow();
    }
    // The pixels the codes left out, black as Qt shows them.
    void fillRest()
    {
        while (!full())
            endRow();
    }

private:
    void endRow()
    {
        const int channels = m_f.alpha ? 4 : 3;
        unsigned char* out = m_row.data();
        for (int x = 0; x < m_f.size.width(); ++x, out += channels) {
            const QRgb c = x < m_x ? m_f.colours[m_indices[size_t(x)]] : qRgb(0, 0, 0);
            out[0] = std::uint8_t(qRed(c));
            out[1] = std::uint8_t(qGreen(c));
            out[2] = std::uint8_t(qBlue(c));
            if (m_f.alpha)
                out[3] = x < m_x && m_indices[size_t(x)] == m_f.transparentIndex ? 0 : 255;
        }
        if (m_f.interlaced)
            m_reducer.addPassRow(m_y, 0, 1, m_row.data(), m_f.size.width());
        else
            m_reducer.addRow(m_y, m_row.data());
        m_x = 0;
        ++m_rowsDone;
        nextRow();
    }
    void nextRow()
    {
        static constexpr int kStart[] = {0, 4, 2, 1};
        static constexpr int kStep[] = {8, 8, 4, 2};
        if (!m_f.interlaced) {
            ++m_y;
            return;
        }
        m_y += kStep[m_pass];
        while (m_y >= m_f.size.height() && m_pass < 3)
            m_y = kStart[++m_pass];
    }

    const Frame& m_f;
    AreaReducer& m_reducer;
    std::vector<std::uint8_t> m_indices;
    std::vector<unsigned char> m_row;
    int m_x = 0;
    int m_y = 0;
    int m_pass = 0;
    int m_rowsDone = 0;
};

// The frame's LZW codes into `sink`; false for a file cut inside them.
bool decodeCodes(PieceReader& in, const Frame& f, RowSink& sink)
{
    const int clear = 1 << f.minCodeSize, end = clear + 1;
    std::vector<std::uint16_t> prefix(kCodes);
    std::vector<std::uint8_t> suffix(kCodes);
    std::vector<std::uint8_t> stack(kCodes + 1);
    CodeReader codes(in);
    int width = f.minCodeSize + 1, next = end + 1, previous = -1;
    std::uint8_t first = 0;
    while (!sink.full()) {
        const int c = codes.code(width);
        if (c == CodeReader::kCut)
            return false;
        if (c == CodeReader::kEnded || c == end)
            break;
        if (c == clear) {
            width = f.minCodeSize + 1;
            next = end + 1;
            previous = -1;
            continue;
        }
        // A code past the table ends the codes, as Qt's reader takes it.
        if (previous < 0) {
            if (c > clear)
                break;
            sink.put(std::uint8_t(c));
            previous = c;
            first = std::uint8_t(c);
            continue;
        }
        int top = 0;
        int walk = c;
        if (c == next) { // the previous string and its own first index
            stack[size_t(top++)] = first;
            walk = previous;
        } else if (c > next) {
            break;
        }
        while (walk > end) {
            stack[size_t(top++)] = suffix[size_t(walk)];
            walk = prefix[size_t(walk)];
        }
        first = std::uint8_t(walk);
        stack[size_t(top++)] = first;
        while (top > 0 && !sink.full())
            sink.put(stack[size_t(--top)]);
        if (next < kCodes) {
            prefix[size_t(next)] = std::uint16_t(previous);
            suffix[size_t(next)] = first;
            if (++next == (1 << width) && width < 12)
                ++width;
        }
        previous = c;
    }
    sink.fillRest();
    // A frame is whole only up to its terminator, as Qt's path checks before it decodes.
    return codes.finish();
}

} // namespace

qint64 GifRowDecoder::workingBytes(QIODevice& device, int boundingSide)
{
    if (boundingSide <= 0 || !device.seek(0))
        return -1;
    PieceReader in(device, {});
    const std::optional<Frame> f = readToFirstFrame(in);
    if (!f)
        return -1;
    return workingBytesOf(*f, fittedSize(f->size, boundingSide));
}

ImageDecoder::Result GifRowDecoder::decode(QIODevice& device, int boundingSide, qint64 budgetBytes,
                                           const ImageDecoder::PausePoint& pausePoint)
{
    ImageDecoder::Result result;
    result.format = ImageFormat::Gif;
    if (boundingSide <= 0 || !device.seek(0))
        return result;
    PieceReader in(device, pausePoint);
    const std::optional<Frame> f = readToFirstFrame(in);
    if (!f)
        return result;
    const QSize target = fittedSize(f->size, boundingSide);
    // A few codes can stand for the whole frame: as for the whole decode, its pixels at four
    // bytes must fit the budget.
    if (workingBytesOf(*f, target) > budgetBytes ||
        qint64(f->size.width()) * f->size.height() * 4 > budgetBytes)
        return result;
    AreaReducer reducer(f->size, target,
                        f->alpha ? AreaReducer::Pixels::Rgba8 : AreaReducer::Pixels::Rgb8,
                        f->interlaced);
    RowSink sink(*f, reducer);
    if (!decodeCodes(in, *f, sink))
        return result;
    result.image = reducer.result();
    if (!result.image.isNull())
        result.fullSize = f->size;
    return result;
}

} // namespace lmx
