#include "imaging/BmpRowDecoder.h"

#include "imaging/AreaReducer.h"
#include "imaging/FitIntoSquare.h"
#include "imaging/PieceReader.h"
#include "platform/ByteReader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <optional>
#include <vector>

namespace lmx {
namespace {

// The file header, the largest info header, three masks after it and a palette of 256.
constexpr qint64 kHeadBytes = 14 + 124 + 12 + 256 * 4;
// What is read from the file at once: a few rows, or one when a row is larger.
constexpr qint64 kPieceBytes = PieceReader::kPieceBytes;

enum class Coding { Indexed, Rle8, Rle4, Fields };

struct Field
{
    std::uint32_t mask = 0;
    int shift = 0;
    int width = 0;
};

struct Layout
{
    QSize size;
    bool bottomUp = true;
    int bits = 0;
    Coding coding = Coding::Indexed;
    qint64 pixelsAt = 0;
    qint64 stride = 0;
    std::array<QRgb, 256> palette{}; // indices past the file's palette are black
    std::array<Field, 4> fields{};   // red, green, blue, alpha
    bool alpha = false;

    bool runLengths() const { return coding == Coding::Rle8 || coding == Coding::Rle4; }
    qint64 rowBytes() const { return qint64(size.width()) * (alpha ? 4 : 3); }
};

// A mask of at most 8 contiguous bits inside a pixel of `bits`: the fields Qt widens by a
// shift. Wider or broken masks it reads otherwise, and those are left to it.
std::optional<Field> fieldOf(std::uint32_t mask, int bits)
{
    if (mask == 0 || (bits < 32 && (mask >> bits) != 0))
        return std::nullopt;
    const int shift = std::countr_zero(mask);
    const std::uint32_t bare = mask >> shift;
    if ((bare & (bare + 1)) != 0 || std::popcount(bare) > 8)
        return std::nullopt;
    return Field{mask, shift, std::popcount(bare)};
}

std::optional<Layout> layoutOf(QByteArrayView head, qint64 fileSize)
{
    if (!head.startsWith("BM"))
        return std::nullopt;
    ByteReader r(head);
    bool ok = true;
    Layout l;
    l.pixelsAt = r.u32(10, ok);
    const std::uint32_t headerSize = r.u32(14, ok);
    qint64 width = 0, height = 0;
    int planes = 0;
    std::uint32_t compression = 0, used = 0;
    if (headerSize == 12) {
        width = r.u16(18, ok);
        height = r.u16(20, ok);
        planes = r.u16(22, ok);
        l.bits = r.u16(24, ok);
        // Read as signed by some and unsigned by others.
        if (width >= 0x8000 || height >= 0x8000)
            return std::nullopt;
    } else if (headerSize == 40 || headerSize == 108 || headerSize == 124) {
        width = qint32(r.u32(18, ok));
        height = qint32(r.u32(22, ok));
        planes = r.u16(26, ok);
        l.bits = r.u16(28, ok);
        compression = r.u32(30, ok);
        used = r.u32(46, ok);
    } else {
        return std::nullopt;
    }
    if (!ok || planes != 1 || width <= 0 || height == 0 || height <= -0x7FFFFFFF)
        return std::nullopt;
    l.bottomUp = height > 0;
    l.size = QSize(int(width), int(std::abs(height)));
    const qint64 infoEnd = 14 + qint64(headerSize);
    qint64 dataStart = infoEnd;
    if (l.bits <= 8) {
        if (compression == 0 && (l.bits == 1 || l.bits == 4 || l.bits == 8))
            l.coding = Coding::Indexed;
        else if (compression == 1 && l.bits == 8 && l.bottomUp)
            l.coding = Coding::Rle8;
        else if (compression == 2 && l.bits == 4 && l.bottomUp)
            l.coding = Coding::Rle4;
        else
            return std::nullopt;
        const std::uint32_t most = 1u << l.bits;
        const std::uint32_t count = used == 0 ? most : used;
        if (count > most)
            return std::nullopt;
        const int entry = headerSize == 12 ? 3 : 4;
        dataStart = infoEnd + qint64(count) * entry;
        if (!r.has(infoEnd, dataStart - infoEnd))
            return std::nullopt;
        l.palette.fill(qRgb(0, 0, 0));
        for (std::uint32_t i = 0; i < count; ++i) {
            const qsizetype at = qsizetype(infoEnd + qint64(i) * entry);
            l.palette[i] = qRgb(r.u8(at + 2, ok), r.u8(at + 1, ok), r.u8(at, ok));
        }
    } else if (compression == 0 && (l.bits == 16 || l.bits == 24 || l.bits == 32)) {
        l.coding = Coding::Fields;
        const bool five = l.bits == 16;
        l.fields[0] = *fieldOf(five ? 0x7C00 : 0xFF0000, l.bits);
        l.fields[1] = *fieldOf(five ? 0x03E0 : 0xFF00, l.bits);
        l.fields[2] = *fieldOf(five ? 0x001F : 0xFF, l.bits);
        // Qt takes alpha from a plain 32-bit picture only when a newer header names the top byte.
        if (l.bits == 32 && headerSize >= 108 && r.u32(14 + 52, ok) == 0xFF000000u) {
            l.fields[3] = *fieldOf(0xFF000000u, 32);
            l.alpha = true;
        }
    } else if (compression == 3 && (l.bits == 16 || l.bits == 32)) {
        l.coding = Coding::Fields;
        for (int c = 0; c < 3; ++c) {
            const std::optional<Field> f = fieldOf(r.u32(14 + 40 + 4 * c, ok), l.bits);
            if (!f)
                return std::nullopt;
            l.fields[size_t(c)] = *f;
        }
        if (headerSize == 40)
            dataStart += 12;
        const std::uint32_t alphaMask = headerSize >= 108 ? r.u32(14 + 52, ok) : 0;
        if (alphaMask != 0) {
            const std::optional<Field> f = fieldOf(alphaMask, l.bits);
            if (!f)
                return std::nullopt;
            l.fields[3] = *f;
            l.alpha = true;
        }
    } else {
        return std::nullopt;
    }
    if (!ok || l.pixelsAt < dataStart)
        return std::nullopt;
    l.stride = ((width * l.bits + 31) / 32) * 4;
    // Plain rows must all lie in the file: a height no file could hold is refused here.
    if (!l.runLengths() &&
        (l.pixelsAt > fileSize || l.size.height() > (fileSize - l.pixelsAt) / l.stride))
        return std::nullopt;
    return l;
}

// Besides the reduced picture: a piece of the file, the row handed to the reducer, the
// indices of a run-length row, the reducer's sums, and the picture turned upright.
qint64 workingBytesOf(const Layout& l, QSize target)
{
    const qint64 piece = l.runLengths() ? kPieceBytes : std::max(kPieceBytes, l.stride);
    const qint64 indices = l.runLengths() ? l.size.width() : 0;
    const qint64 picture = qint64(target.width()) * target.height() * 4;
    return kHeadBytes + piece + l.rowBytes() + indices + AreaReducer::workingBytes(target, false) +
           picture * (l.bottomUp ? 2 : 1);
}

// Whole reads from the device, a piece at a time, each after the pause point.
bool readFully(QIODevice& device, char* out, qint64 size, const ImageDecoder::PausePoint& pause)
{
    if (pause)
        pause();
    while (size > 0) {
        const qint64 n = device.read(out, size);
        if (n <= 0)
            return false;
        out += n;
        size -= n;
    }
    return true;
}

void indicesToRgb(const Layout& l, const unsigned char* indices, unsigned char* out)
{
    for (int x = 0; x < l.size.width(); ++x, out += 3) {
        const QRgb c = l.palette[indices[x]];
        out[0] = std::uint8_t(qRed(c));
        out[1] = std::uint8_t(qGreen(c));
        out[2] = std::uint8_t(qBlue(c));
    }
}

// One stored row as the reducer takes it: RGB, or RGBA where the picture has alpha.
void storedToRgb(const Layout& l, const unsigned char* in, unsigned char* out,
                 std::vector<unsigned char>& indices)
{
    const int width = l.size.width();
    if (l.coding == Coding::Indexed) {
        if (l.bits == 8) {
            indicesToRgb(l, in, out);
            return;
        }
        const int perByte = 8 / l.bits;
        const unsigned top = (1u << l.bits) - 1;
        for (int x = 0; x < width; ++x)
            indices[size_t(x)] =
                std::uint8_t((in[x / perByte] >> (8 - l.bits * (x % perByte + 1))) & top);
        indicesToRgb(l, indices.data(), out);
        return;
    }
    const bool plain =
        l.fields[0].mask == 0xFF0000 && l.fields[1].mask == 0xFF00 && l.fields[2].mask == 0xFF;
    if (plain && l.bits == 24) {
        for (int x = 0; x < width; ++x, in += 3, out += 3) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
        return;
    }
    if (plain && l.bits == 32 && (!l.alpha || l.fields[3].mask == 0xFF000000u)) {
        const int step = l.alpha ? 4 : 3;
        for (int x = 0; x < width; ++x, in += 4, out += step) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
            if (l.alpha)
                out[3] = in[3];
        }
        return;
    }
    const int bytes = l.bits / 8;
    const int channels = l.alpha ? 4 : 3;
    for (int x = 0; x < width; ++x, in += bytes) {
        std::uint32_t v = 0;
        for (int b = 0; b < bytes; ++b)
            v |= std::uint32_t(in[b]) << (8 * b);
        for (int c = 0; c < channels; ++c) {
            const Field& f = l.fields[size_t(c)];
            *out++ = std::uint8_t(((v & f.mask) >> f.shift) << (8 - f.width));
        }
    }
}

bool readPlainRows(QIODevice& device, const Layout& l, AreaReducer& reducer,
                   const ImageDecoder::PausePoint& pause)
{
    if (!device.seek(l.pixelsAt))
        return false;
    const int height = l.size.height();
    const int rowsAtOnce = int(std::clamp<qint64>(kPieceBytes / l.stride, 1, height));
    std::vector<unsigned char> piece(size_t(rowsAtOnce * l.stride));
    std::vector<unsigned char> row(size_t(l.rowBytes()));
    std::vector<unsigned char> indices(l.bits < 8 ? size_t(l.size.width()) : 0);
    for (int y = 0; y < height; y += rowsAtOnce) {
        const int rows = std::min(rowsAtOnce, height - y);
        if (!readFully(device, reinterpret_cast<char*>(piece.data()), rows * l.stride, pause))
            return false;
        for (int i = 0; i < rows; ++i) {
            storedToRgb(l, piece.data() + qsizetype(i) * l.stride, row.data(), indices);
            reducer.addRow(y + i, row.data());
        }
    }
    return true;
}

// Rows in the order stored; a stream that ends early (or at its end mark) leaves the rest at
// index 0, as Qt shows such a file.
bool readRunLengths(QIODevice& device, const Layout& l, AreaReducer& reducer,
                    const ImageDecoder::PausePoint& pause)
{
    if (!device.seek(l.pixelsAt))
        return false;
    PieceReader in(device, pause);
    const int width = l.size.width(), height = l.size.height();
    const bool four = l.coding == Coding::Rle4;
    std::vector<unsigned char> indices(size_t(width), 0);
    std::vector<unsigned char> row(size_t(l.rowBytes()));
    int x = 0, y = 0;
    auto put = [&](int index) {
        if (x < width)
            indices[size_t(x++)] = std::uint8_t(index);
    };
    auto endRow = [&] {
        indicesToRgb(l, indices.data(), row.data());
        reducer.addRow(y++, row.data());
        std::fill(indices.begin(), indices.end(), 0);
    };
    while (y < height) {
        const int count = in.next();
        const int value = in.next();
        if (count < 0 || value < 0)
            break;
        if (count > 0) {
            for (int i = 0; i < count && x < width; ++i)
                put(four ? (i % 2 == 0 ? value >> 4 : value & 0x0F) : value);
            continue;
        }
        if (value == 0) { // end of the row
            endRow();
            x = 0;
        } else if (value == 1) { // end of the picture
            break;
        } else if (value == 2) { // a move right and up
            const int dx = in.next(), dy = in.next();
            if (dx < 0 || dy < 0)
                break;
            for (int i = 0; i < dy && y < height; ++i)
                endRow();
            x = std::min(width, x + dx);
        } else { // `value` pixels as they are, padded to two bytes
            const int bytes = four ? (value + 1) / 2 : value;
            int b = 0;
            for (int i = 0; i < bytes; ++i) {
                b = in.next();
                if (b < 0)
                    break;
                if (four) {
                    put(b >> 4);
                    if (2 * i + 1 < value)
                        put(b & 0x0F);
                } else {
                    put(b);
                }
            }
            if (b < 0 || (bytes % 2 == 1 && in.next() < 0))
                break;
        }
    }
    while (y < height)
        endRow();
    return true;
}

} // namespace

qint64 BmpRowDecoder::workingBytes(QIODevice& device, int boundingSide)
{
    if (boundingSide <= 0 || !device.seek(0))
        return -1;
    const std::optional<Layout> l = layoutOf(device.read(kHeadBytes), device.size());
    if (!l)
        return -1;
    return workingBytesOf(*l, fittedSize(l->size, boundingSide));
}

ImageDecoder::Result BmpRowDecoder::decode(QIODevice& device, int boundingSide, qint64 budgetBytes,
                                           const ImageDecoder::PausePoint& pausePoint)
{
    ImageDecoder::Result result;
    result.format = ImageFormat::Bmp;
    if (boundingSide <= 0 || !device.seek(0))
        return result;
    if (pausePoint)
        pausePoint();
    const std::optional<Layout> l = layoutOf(device.read(kHeadBytes), device.size());
    if (!l)
        return result;
    const QSize target = fittedSize(l->size, boundingSide);
    // A stream of run lengths is no measure of the picture's size: as for the whole decode,
    // its pixels at four bytes must fit the budget.
    if (workingBytesOf(*l, target) > budgetBytes ||
        (l->runLengths() && qint64(l->size.width()) * l->size.height() * 4 > budgetBytes))
        return result;
    AreaReducer reducer(l->size, target,
                        l->alpha ? AreaReducer::Pixels::Rgba8 : AreaReducer::Pixels::Rgb8, false);
    const bool read = l->runLengths() ? readRunLengths(device, *l, reducer, pausePoint)
                                      : readPlainRows(device, *l, reducer, pausePoint);
    if (!read)
        return result;
    QImage image = reducer.result();
    if (image.isNull())
        return result;
    // Area sums are the same either way up: rows reduced as stored, the small picture turned.
    result.image = l->bottomUp ? image.mirrored(false, true) : image;
    result.fullSize = l->size;
    return result;
}

} // namespace lmx
