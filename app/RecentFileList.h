#pragma once

#include <QString>
#include <QStringList>

namespace lmx {

class ProfileStore;

// The recent-file list: most recent first, at most 8 paths, kept in section
// "Recent File List" (values File1 ... File8) of the program's profile store.
class RecentFileList
{
public:
    explicit RecentFileList(ProfileStore& store) : m_store(store) {}

    void load();
    void save();

    const QStringList& entries() const { return m_entries; }
    void add(const QString& path);
    void remove(const QString& path);

private:
    ProfileStore& m_store;
    QStringList m_entries;
};

} // namespace lmx
