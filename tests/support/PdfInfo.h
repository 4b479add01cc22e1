#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

namespace lmx::test {

using namespace Qt::StringLiterals;

// One field of poppler's pdfinfo for a PDF ("Pages", "Title", "Creator", ...); empty when the
// file cannot be read or has no such field.
inline QByteArray pdfInfo(const QString& pdf, const QByteArray& key)
{
    QProcess p;
    p.start(u"pdfinfo"_s, {pdf});
    p.waitForFinished(60000);
    for (const QByteArray& line : p.readAllStandardOutput().split('\n'))
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed();
    return {};
}

} // namespace lmx::test
