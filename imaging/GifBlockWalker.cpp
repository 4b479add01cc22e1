#include "imaging/GifBlockWalker.h"

#include "platform/ByteReader.h"

#include <algorithm>

namespace lmx {
namespace {

enum class Block { Application, Comment, GraphicControl, PlainText, Image, Trailer, None };

Block blockAt(QByteArrayView data, qsizetype pos)
{
    if (pos < 0 || pos >= data.size())
        return Block::None;
    const auto first = std::uint8_t(data[pos]);
    if (first == 0x2C)
        return Block::Image;
    if (first == 0x3B)
        return Block::Trailer;
    if (first != 0x21 || pos + 1 >= data.size())
        return Block::None;
    switch (std::uint8_t(data[pos + 1])) {
    case 0xFF:
        return Block::Application;
    case 0xFE:
        return Block::Comment;
    case 0xF9:
        return Block::GraphicControl;
    case 0x01:
        return Block::PlainText;
    default:
        return Block::None;
    }
}

int colourTableBytes(std::uint8_t flags)
{
    // The low three bits give the entry count as a power of two, at three bytes an entry: 0xF7 has
    // the table bit and 7, so 3 * 256 = 768 bytes.
    return (flags & 0x80) ? 3 * (1 << ((flags & 7) + 1)) : 0;
}

} // namespace

GifBlockWalker::GifBlockWalker(QByteArrayView data) : m_data(data)
{
    m_isGif = data.size() >= 3 && data.first(3) == "GIF";
    if (!m_isGif)
        return;
    ByteReader r(data);
    bool ok = true;
    const int width = r.u16(6, ok);
    const int height = r.u16(8, ok);
    const auto flags = r.u8(10, ok);
    if (!ok) {
        m_firstBlock = data.size(); // no screen descriptor: nothing to walk
        return;
    }
    m_screen = QSize(width, height);
    m_globalTable = colourTableBytes(flags);
    // Six signature bytes and seven of screen descriptor precede the global table. If this lies
    // past the data, blockAt() gives None and the walk finds no frame.
    m_firstBlock = 13 + m_globalTable;
}

// Length of a run of sub-blocks, each a count byte and its data, including the zero byte that ends
// it: 03 a b c 00 gives 5. An empty chain gives 1, so 0 can only mean that the data ran out.
qsizetype GifBlockWalker::chainSize(qsizetype pos) const
{
    qsizetype p = pos;
    while (true) {
        if (p >= m_data.size())
            return 0;
        const auto length = std::uint8_t(m_data[p]);
        p += 1 + length;
        if (length == 0)
            return p - pos;
    }
}

qsizetype GifBlockWalker::blockSize(qsizetype pos) const
{
    qsizetype size = 0;
    qsizetype head = 0; // of a block whose data follows in a chain of sub-blocks
    switch (blockAt(m_data, pos)) {
    case Block::Application:
        head = 14;
        break;
    case Block::Comment:
        head = 2;
        break;
    case Block::PlainText:
        head = 15;
        break;
    case Block::GraphicControl:
        size = 8;
        break;
    case Block::Image:
        if (pos + 10 > m_data.size())
            return 0;
        head = 11 + colourTableBytes(std::uint8_t(m_data[pos + 9]));
        break;
    case Block::Trailer:
        size = 1;
        break;
    case Block::None:
        return 0;
    }
    if (head > 0) {
        const qsizetype chain = chainSize(pos + head);
        size = chain > 0 ? head + chain : 0;
    }
    if (size <= 0 || size > m_data.size() - pos)
        return 0;
    return size;
}

GifBlockWalker::Step GifBlockWalker::walkFrame(qsizetype& pos, GifFrame* frame) const
{
    qsizetype start = -1;
    while (true) {
        const Block block = blockAt(m_data, pos);
        const qsizetype size = blockSize(pos);
        // A trailer has size 1, so it needs its own test. A frame begun but not finished here is
        // dropped.
        if (size == 0 || block == Block::Trailer || block == Block::None)
            return Step::End;
        // Only blocks ahead of a frame are skipped, such as the looping extension; once a control
        // block has opened the frame, they stay in its range.
        if (start < 0 && (block == Block::Application || block == Block::Comment)) {
            pos += size;
            continue;
        }
        if (start < 0)
            start = pos;
        // Only the control block that opens the frame counts; a later one before the image changes
        // nothing. Disposal sits in bits 2 to 4: flags of 0x09 give 2.
        if (frame && block == Block::GraphicControl && pos == start) {
            ByteReader r(m_data);
            bool ok = true;
            frame->delay = r.u16(pos + 4, ok);
            frame->disposal = (r.u8(pos + 3, ok) >> 2) & 7;
        }
        if (frame && block == Block::Image) {
            ByteReader r(m_data);
            bool ok = true;
            frame->left = r.u16(pos + 1, ok);
            frame->top = r.u16(pos + 3, ok);
            frame->width = r.u16(pos + 5, ok);
            frame->height = r.u16(pos + 7, ok);
        }
        pos += size;
        // A control block gathers what follows up to its image; a plain text block or an
        // image met first is a frame by itself.
        const bool frameEnds =
            block == Block::Image ||
            (block == Block::PlainText && blockAt(m_data, start) != Block::GraphicControl);
        if (frameEnds) {
            if (frame) {
                frame->blocksAt = start;
                frame->blocksSize = pos - start;
            }
            return Step::Frame;
        }
    }
}

int GifBlockWalker::countFrames() const
{
    if (!m_isGif)
        return 0;
    int count = 0;
    qsizetype pos = m_firstBlock;
    while (walkFrame(pos, nullptr) == Step::Frame)
        ++count;
    return count;
}

std::vector<GifFrame> GifBlockWalker::extractFrames(bool cut) const
{
    std::vector<GifFrame> frames;
    if (!m_isGif)
        return frames;
    qsizetype pos = m_firstBlock;
    while (true) {
        GifFrame frame;
        if (walkFrame(pos, &frame) != Step::Frame)
            break;
        if (cut)
            frame.gif = cutFrame(frame);
        frames.push_back(std::move(frame));
    }
    return frames;
}

QByteArray GifBlockWalker::cutFrame(const GifFrame& frame) const
{
    // The frame comes from the caller, so its range is checked again. Subtracting instead of
    // adding avoids overflow, and a range that passes also proves that the prefix copied below
    // lies within the data.
    if (frame.blocksAt < m_firstBlock || frame.blocksSize <= 0 ||
        frame.blocksSize > m_data.size() - frame.blocksAt)
        return {};
    QByteArray gif;
    gif.reserve(m_firstBlock + frame.blocksSize + 1);
    gif.append(m_data.first(m_firstBlock).data(), m_firstBlock);
    gif.append(m_data.sliced(frame.blocksAt, frame.blocksSize).data(), frame.blocksSize);
    gif.append(char(0x3B));
    return gif;
}

int GifBlockWalker::waitMilliseconds(int delay)
{
    // The result drops across the limit: 4 waits 100 ms, but 5 waits 50 ms.
    if (delay > 4)
        return std::min(delay * 10, 10000);
    return 100;
}

} // namespace lmx
