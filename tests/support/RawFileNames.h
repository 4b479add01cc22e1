#pragma once

// Files whose names are bytes that need not be UTF-8, made and read with the system's calls:
// QFile would spell such a name differently.
#include "platform/FileNameBytes.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <unistd.h>

#include <algorithm>

namespace lmx::test {

// Bytes of names that are not UTF-8, from archives copied off Windows disks.
inline const QByteArray kCp1251Holiday("\xce\xf2\xef\xf3\xf1\xea.bmp"); // "Отпуск.bmp"
inline const QByteArray kUndecodable("\x98\xff-scan.png"); // 0x98 has no cp1251 character

// Writes `contents` to `folder`/`name`; false when any step fails.
inline bool writeRawNamed(const QByteArray& folder, const QByteArray& name,
                          const QByteArray& contents = QByteArray("x"))
{
    const QByteArray path = folder + '/' + name;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written =
        ::write(fd, contents.constData(), size_t(contents.size())) == ssize_t(contents.size());
    return ::close(fd) == 0 && written;
}

inline bool writeRawNamed(const QString& folder, const QByteArray& name,
                          const QByteArray& contents = QByteArray("x"))
{
    return writeRawNamed(folder.toUtf8(), name, contents);
}

// The program's path of `folder`/`name` once written (empty when writing failed).
inline QString writeRawNamedPath(const QString& folder, const QByteArray& name,
                                 const QByteArray& contents = QByteArray("x"))
{
    return writeRawNamed(folder, name, contents) ? folder + u'/' + fileNameFromBytes(name)
                                                 : QString();
}

inline bool rawNamedExists(const QString& folder, const QByteArray& name)
{
    const QByteArray path = folder.toUtf8() + '/' + name;
    return ::access(path.constData(), F_OK) == 0;
}

// The names of a folder as the system lists them, sorted by their bytes.
inline QList<QByteArray> rawNamesIn(const QByteArray& folder)
{
    QList<QByteArray> names;
    if (DIR* dir = ::opendir(folder.constData())) {
        while (const dirent* entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name != "." && name != "..")
                names.append(name);
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

inline QList<QByteArray> rawNamesIn(const QString& folder)
{
    return rawNamesIn(folder.toUtf8());
}

// A temporary folder that also goes when it holds such names (QTemporaryDir lists with Qt,
// which leaves them out).
class RawNameFolder
{
public:
    ~RawNameFolder()
    {
        ::nftw(
            m_dir.path().toUtf8().constData(),
            [](const char* path, const struct stat*, int, FTW*) { return ::remove(path); }, 16,
            FTW_DEPTH | FTW_PHYS);
    }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

} // namespace lmx::test
