/*
 * Lets a test change an Access fixture without touching the original: it works on a copy in a
 * temporary directory and can compare the file's bytes before and after.
 */
#pragma once

#include "support/TestProgram.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

namespace lmx::test {

using namespace Qt::StringLiterals;

// A writable copy of an Access fixture in a temporary directory.
inline QString copyAccessFixture(const QTemporaryDir& dir, const QString& name,
                                 const QString& as = QString())
{
    const QString target = dir.filePath(as.isEmpty() ? name : as);
    // QFile::copy refuses an existing target, so an earlier copy goes first.
    QFile::remove(target);
    if (!QFile::copy(fixturePath(u"access/"_s + name), target))
        return {};
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    return target;
}

inline QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace lmx::test
