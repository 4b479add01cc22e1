#include "platform/ImagePath.h"

#include "platform/FileByPath.h"
#include "platform/FileNameBytes.h"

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

// `stored` on disk as spelled. `exists`, when given, tells whether the returned path was seen
// there.
QString resolveSpelling(const QString& stored, const QString& setFilePath, bool* exists)
{
    bool seen = false;
    if (QDir::isAbsolutePath(stored)) {
        if (!stored.contains(u'\\')) {
            if (exists)
                *exists = pathExists(stored);
            return stored;
        }
        if (pathExists(stored)) {
            if (exists)
                *exists = true;
            return stored;
        }
        QString slashed = stored;
        slashed.replace(u'\\', u'/');
        if (exists)
            *exists = pathExists(slashed);
        return slashed;
    }
    const QString inCurrent = below(QDir::current(), stored, seen);
    if (seen || setFilePath.isEmpty()) {
        if (exists)
            *exists = seen;
        return inCurrent;
    }
    const QString inSetFolder = below(QFileInfo(setFilePath).absoluteDir(), stored, seen);
    if (exists)
        *exists = seen;
    return seen ? inSetFolder : inCurrent;
}

} // namespace

QString resolveImagePath(const QString& stored, const QString& setFilePath)
{
    if (stored.isEmpty())
        return stored;
    const QString windowsSpelling = cp1251Spelling(stored);
    if (windowsSpelling.isEmpty())
        return resolveSpelling(stored, setFilePath, nullptr);
    bool exists = false;
    const QString resolved = resolveSpelling(stored, setFilePath, &exists);
    if (exists)
        return resolved;
    const QString copied = resolveSpelling(windowsSpelling, setFilePath, &exists);
    return exists ? copied : resolved;
}

QString resolveDirectoryPath(const QString& typed)
{
    const auto isDirectory = [](const QString& path) {
        const std::optional<FileStatus> status = fileStatus(path);
        return status && status->isDirectory;
    };
    if (typed.isEmpty() || isDirectory(typed) || cp1251Spelling(typed).isEmpty())
        return typed;
    const QStringList parts = typed.split(u'/');
    QString path;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts.at(i);
        const QString prefix = i == 0 ? QString() : path + u'/';
        path = prefix + part;
        const QString windowsSpelling = cp1251Spelling(part);
        if (!windowsSpelling.isEmpty() && !pathExists(path) && pathExists(prefix + windowsSpelling))
            path = prefix + windowsSpelling;
    }
    return isDirectory(path) ? path : typed;
}

} // namespace lmx
