#pragma once

#include "imaging/ImageDecoder.h"

#include <QIODevice>

#include <vector>

namespace lmx {

// A file's bytes one by one, read from its device a piece at a time, each piece after the pause
// point; -1 past the device's end or on a read error.
class PieceReader
{
public:
    static constexpr qint64 kPieceBytes = 256 * 1024;

    PieceReader(QIODevice& device, const ImageDecoder::PausePoint& pause)
        : m_device(device), m_pause(pause), m_buffer(size_t(kPieceBytes))
    {}
    int next()
    {
        if (m_at == m_end && !refill())
            return -1;
        return m_buffer[m_at++];
    }
    // `count` bytes passed over; false when the device ended first.
    bool skip(qint64 count)
    {
        while (count > 0) {
            if (m_at == m_end && !refill())
                return false;
            const qint64 n = std::min<qint64>(count, qint64(m_end - m_at));
            m_at += size_t(n);
            count -= n;
        }
        return true;
    }

private:
    bool refill()
    {
        if (m_pause)
            m_pause();
        const qint64 n = m_device.read(reinterpret_cast<char*>(m_buffer.data()), kPieceBytes);
        if (n <= 0)
            return false;
        m_at = 0;
        m_end = size_t(n);
        return true;
    }

    QIODevice& m_device;
    const ImageDecoder::PausePoint m_pause;
    std::vector<unsigned char> m_buffer;
    size_t m_at = 0;
    size_t m_end = 0;
};

} // namespace lmx
