#include "document/SetFileWatcher.h"

#include <QFileInfo>

namespace lmx {

SetFileWatcher::SetFileWatcher(QObject* parent) : QObject(parent)
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(150);
    connect(&m_settle, &QTimer::timeout, this, &SetFileWatcher::mayHaveChanged);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &SetFileWatcher::onChange);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &SetFileWatcher::onChange);
}

void SetFileWatcher::watch(const QString& path)
{
    if (const QStringList old = m_watcher.files() + m_watcher.directories(); !old.isEmpty())
        m_watcher.removePaths(old);
    m_path = path;
    if (path.isEmpty())
        return;
    m_watcher.addPath(QFileInfo(path).absolutePath());
    if (QFileInfo::exists(path))
        m_watcher.addPath(path);
}

void SetFileWatcher::onChange()
{
    if (m_path.isEmpty())
        return;
    if (!m_watcher.files().contains(m_path) && QFileInfo::exists(m_path))
        m_watcher.addPath(m_path);
    m_settle.start();
}

} // namespace lmx
