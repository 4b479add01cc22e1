#pragma once

#include <QProcess>
#include <QString>

namespace lmx::test {

using namespace Qt::StringLiterals;

// What ldd says `program` loads; "ldd failed" when it says nothing.
inline QString linkedLibraries(const QString& program)
{
    QProcess ldd;
    ldd.start(u"ldd"_s, {program});
    if (!ldd.waitForFinished(30000) || ldd.exitCode() != 0)
        return u"ldd failed"_s;
    return QString::fromUtf8(ldd.readAllStandardOutput());
}

} // namespace lmx::test
