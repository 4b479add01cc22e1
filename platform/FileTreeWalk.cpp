#include "platform/FileTreeWalk.h"

#include "platform/FileNameBytes.h"

#include <QList>

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>

namespace lmx {
namespace {

enum class Kind { Folder, Other, Skipped };

Kind kindOf(const dirent& entry, const QByteArray& path)
{
    struct stat st;
    switch (entry.d_type) {
    case DT_DIR:
        return Kind::Folder;
    case DT_LNK:
        // Listed unless it leads to a folder; a broken link is listed too.
        return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) ? Kind::Skipped
                                                                         : Kind::Other;
    // Some file systems do not report the type. lstat comes first so that a link to a folder is
    // seen as a link and not walked into, which could loop.
    case DT_UNKNOWN:
        if (::lstat(path.constData(), &st) != 0)
            return Kind::Other;
        if (S_ISDIR(st.st_mode))
            return Kind::Folder;
        if (S_ISLNK(st.st_mode))
            return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) ? Kind::Skipped
                                                                             : Kind::Other;
        return Kind::Other;
    default:
        return Kind::Other;
    }
}

} // namespace

bool walkFileTree(const QString& root, const FileTreeVisitor& visit)
{
    if (root.isEmpty())
        return true;
    QByteArray top = fileNameToBytes(root);
    while (top.size() > 1 && top.endsWith("//"))
        top.chop(1);
    if (!top.endsWith('/'))
        top += '/';
    QList<QByteArray> pending{top};
    QByteArray path;
    while (!pending.isEmpty()) {
        const QByteArray folder = pending.takeLast();
        DIR* dir = ::opendir(folder.constData());
        if (!dir)
            continue;
        while (const dirent* entry = ::readdir(dir)) {
            const char* name = entry->d_name;
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
                continue;
            const QByteArrayView nameView(name, qsizetype(std::strlen(name)));
            // The full path only where it is needed: folders and entries of unknown kind.
            const bool needsPath = entry->d_type != DT_REG;
            if (needsPath) {
                path = folder;
                path += nameView;
            }
            switch (needsPath ? kindOf(*entry, path) : Kind::Other) {
            case Kind::Folder:
                pending.append(path + '/');
                break;
            case Kind::Other:
                if (!visit(folder, nameView)) {
                    ::closedir(dir);
                    return false;
                }
                break;
            case Kind::Skipped:
                break;
            }
        }
        ::closedir(dir);
    }
    return true;
}

bool isExistingFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    struct stat st;
    return ::stat(fileNameToBytes(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace lmx
