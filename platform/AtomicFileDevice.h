#pragma once

#include "platform/AtomicFile.h"

#include <QByteArray>
#include <QIODevice>

namespace lmx {

// An AtomicFile as a write-only QIODevice, for writers that stream into a device (QPdfWriter):
// small writes are gathered into blocks before they reach the file, and the file replaces its
// target only at commit(). Destroying the device without commit() leaves the target as it
// was; closing it keeps what was written for commit().
class AtomicFileDevice : public QIODevice
{
public:
    explicit AtomicFileDevice(const QString& path);
    ~AtomicFileDevice() override;

    // Opens for writing only; any other mode is refused.
    bool open(OpenMode mode) override;
    bool isSequential() const override { return true; }

    // Writes what is gathered and replaces the target; false (with errorString()) when any
    // write or the replacement failed.
    bool commit();
    void cancel();

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

private:
    bool flushBlock();

    AtomicFile m_file;
    QByteArray m_block;
    bool m_started = false;
    bool m_failed = false;
};

} // namespace lmx
