#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace lmx::test {

// One figure of /proc/self/status in KiB ("VmRSS:", "VmHWM:"); -1 when it cannot be read.
inline qint64 processStatusKiB(const char* key)
{
    using namespace Qt::StringLiterals;
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qsizetype(qstrlen(key))).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// The machine's 1-minute load average now, for benchmarks to print beside their figures: the
// figures are only as good as the machine was quiet.
inline QByteArray loadAverageNow()
{
    using namespace Qt::StringLiterals;
    QFile loadavg(u"/proc/loadavg"_s);
    if (!loadavg.open(QIODevice::ReadOnly))
        return "?";
    return loadavg.readAll().split(' ').value(0);
}

} // namespace lmx::test
