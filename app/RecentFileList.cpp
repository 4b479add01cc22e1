#include "app/RecentFileList.h"

#include "app/CommandTable.h"

#include "platform/ProfileStore.h"

#include <QFileInfo>

namespace lmx {
namespace {

const QString kGroup = QStringLiteral("Recent File List");

QString valueName(int i)
{
    return QStringLiteral("File%1").arg(i + 1);
}

// Compares absolute paths as text, relative ones taken from the current directory; symbolic links
// are not resolved.
bool samePath(const QString& a, const QString& b)
{
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

} // namespace

void RecentFileList::load()
{
    m_entries.clear();
    for (int i = 0; i < commands::kRecentFileCount; ++i) {
        const QString path = m_store.readStringIn(kGroup, valueName(i));
        if (!path.isEmpty())
            m_entries.append(path);
    }
}

void RecentFileList::save()
{
    for (int i = 0; i < commands::kRecentFileCount; ++i) {
        if (i < m_entries.size())
            m_store.writeStringIn(kGroup, valueName(i), m_entries[i]);
        else
            m_store.removeIn(kGroup, valueName(i));
    }
    m_store.sync();
}

void RecentFileList::add(const QString& path)
{
    // Taking out an equal path first makes a repeated add move the entry to the front instead of
    // listing it twice.
    remove(path);
    m_entries.prepend(QFileInfo(path).absoluteFilePath());
    while (m_entries.size() > commands::kRecentFileCount)
        m_entries.removeLast();
}

void RecentFileList::remove(const QString& path)
{
    m_entries.removeIf([&](const QString& entry) { return samePath(entry, path); });
}

} // namespace lmx
