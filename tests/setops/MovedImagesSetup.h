#pragma once

#include "document/CLumarexDoc.h"
#include "support/DocumentFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <array>

namespace lmx::test {

// A file of `bytes` bytes at `relative` below `root`, its folders made; its path, empty when it
// could not be written.
inline QString madeFile(const QTemporaryDir& root, const QString& relative, int bytes = 1)
{
    const QString path = root.filePath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(QByteArray(bytes, 'x'));
    return path;
}

// A record for each stored picture path, named r0, r1... by the records before it.
inline void addImageRecords(CLumarexDoc& doc, const QStringList& stored)
{
    using namespace Qt::StringLiterals;
    setUpFinalSet(doc, [&](FinalSetChange& change) {
        for (const QString& s : stored) {
            std::array<QString, kFieldCount> f;
            f[FieldName] = u"r%1"_s.arg(doc.finalSet().recordCount());
            f[FieldImageFile] = s;
            change.set().appendFields(f);
        }
    });
}

} // namespace lmx::test
