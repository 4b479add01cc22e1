#pragma once

#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace lmx::test {

using namespace Qt::StringLiterals;

// A shell script that stands in for a helper program: each call writes a new one into `dir`
// running `body`; empty when it cannot be written.
inline QString writeStandInHelper(const QTemporaryDir& dir, const QString& body)
{
    static int count = 0;
    const QString path = dir.filePath(u"stand-in-%1"_s.arg(++count));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write("#!/bin/sh\n" + body.toUtf8() + '\n');
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

} // namespace lmx::test
