#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QSize>

#include <vector>

namespace lmx {

// One frame of an animated GIF, cut out as a complete one-frame GIF file.
struct GifFrame
{
    QByteArray gif; // header + screen descriptor + global colour table, the frame's blocks, 0x3B
    qsizetype blocksAt = 0; // where the frame's blocks lie in the file
    qsizetype blocksSize = 0;
    int left = 0; // offset in the logical screen, from the image descriptor
    int top = 0;
    int width = 0;
    int height = 0;
    int delay = -1;   // hundredths of a second; -1 when the frame has no graphic control block
    int disposal = 0; // 0 when there is no graphic control block
};

// Walks the blocks of a GIF file without decoding it. Every size is checked against the
// bytes that remain: a block that would end past the data ends the walk.
class GifBlockWalker
{
public:
    explicit GifBlockWalker(QByteArrayView data);

    bool isGif() const { return m_isGif; } // the data begins with "GIF" and has a 13-byte header
    QSize screenSize() const { return m_screen; }
    int globalColourTableSize() const { return m_globalTable; } // bytes; 0 when there is none

    // Frames by the walk: a graphic control block with what follows up to its image, or a
    // plain text block or image met on its own.
    int countFrames() const;
    // With `cut` false the frames carry their place in the file but no bytes of their own:
    // cutFrame() makes the one-frame file when it is needed.
    std::vector<GifFrame> extractFrames(bool cut = true) const;
    QByteArray cutFrame(const GifFrame& frame) const;

    // Milliseconds the animation waits after a frame of the given delay (hundredths):
    // above 4 the delay x 10, capped at 10 s; 4 or less and no control block (-1): 100 ms.
    static int waitMilliseconds(int delay);

    // Size of the block at `pos`, 0 when there is no complete block there.
    qsizetype blockSize(qsizetype pos) const;

private:
    enum class Step { Frame, End };
    Step walkFrame(qsizetype& pos, GifFrame* frame) const;
    qsizetype chainSize(qsizetype pos) const;

    QByteArrayView m_data;
    bool m_isGif = false;
    QSize m_screen;
    int m_globalTable = 0;
    qsizetype m_firstBlock = 0;
};

} // namespace lmx
