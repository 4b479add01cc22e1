#pragma once

#include <QString>
#include <QStringList>

namespace lmx {

// The recent-file list: most recent first, at most 8 paths, kept in section
// "Recent File List" (values File1 ... File8) beside the program's settings.
class RecentFileList
{
public:
    explicit RecentFileList(QString settingsFile) : m_settingsFile(std::move(settingsFile)) {}

    void load();
    void save() const;

    const QStringList& entries() const { return m_entries; }
    void add(const QString& path);
    void remove(const QString& path);

private:
    QString m_settingsFile;
    QStringList m_entries;
};

} // namespace lmx
