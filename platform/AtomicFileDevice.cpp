#include "platform/AtomicFileDevice.h"

namespace lmx {
namespace {

constexpr qsizetype kBlockBytes = 1 << 20;

} // namespace

AtomicFileDevice::AtomicFileDevice(const QString& path) : m_file(path) {}

AtomicFileDevice::~AtomicFileDevice()
{
    m_file.cancel();
}

bool AtomicFileDevice::open(OpenMode mode)
{
    if ((mode & ReadOnly) || !(mode & WriteOnly))
        return false;
    if (!m_file.open()) {
        setErrorString(m_file.errorString());
        return false;
    }
    m_started = true;
    m_block.reserve(kBlockBytes);
    return QIODevice::open(mode | Unbuffered);
}

qint64 AtomicFileDevice::writeData(const char* data, qint64 size)
{
    if (m_failed)
        return -1;
    m_block.append(data, qsizetype(size));
    if (m_block.size() >= kBlockBytes && !flushBlock())
        return -1;
    return size;
}

bool AtomicFileDevice::flushBlock()
{
    if (!m_block.isEmpty() && !m_file.write(m_block))
        m_failed = true;
    m_block.clear();
    if (m_failed)
        setErrorString(m_file.errorString());
    return !m_failed;
}

bool AtomicFileDevice::commit()
{
    if (!m_started)
        return false;
    m_started = false;
    const bool written = flushBlock() && m_file.commit();
    if (!written)
        setErrorString(m_file.errorString());
    if (isOpen())
        QIODevice::close();
    return written;
}

void AtomicFileDevice::cancel()
{
    m_started = false;
    m_block.clear();
    m_file.cancel();
    if (isOpen())
        QIODevice::close();
}

} // namespace lmx
