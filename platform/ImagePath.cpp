#include "platform/ImagePath.h"

#include "platform/FileByPath.h"

#include <QDir>
#include <QFileInfo>

namespace lmx {
namespace {

// The stored name below `base`: as written if such a file exists, else with backslashes as
// separators. `exists` tells whether the returned path was seen on disk.
QString below(const QDir& base, const QString& stored, bool& exists)
{
    const QString literal = base.absoluteFilePath(stored);
    if (!stored.contains(u'\\')) {
        exists = pathExists(literal);
        return literal;
    }
    if (pathExists(literal)) {
        exists = true;
        return literal;
    }
    QString slashed = stored;
    slashed.replace(u'\\', u'/');
    const QString path = base.absoluteFilePath(slashed);
    exists = pathExists(path);
    return path;
}

} // namespace

QString resolveImagePath(const QString& stored, const QString& setFilePath)
{
    if (stored.isEmpty())
        return stored;
    if (QDir::isAbsolutePath(stored)) {
        if (!stored.contains(u'\\') || pathExists(stored))
            return stored;
        QString slashed = stored;
        slashed.replace(u'\\', u'/');
        return slashed;
    }
    bool exists = false;
    const QString inCurrent = below(QDir::current(), stored, exists);
    if (exists || setFilePath.isEmpty())
        return inCurrent;
    const QString inSetFolder = below(QFileInfo(setFilePath).absoluteDir(), stored, exists);
    return exists ? inSetFolder : inCurrent;
}

} // namespace lmx
