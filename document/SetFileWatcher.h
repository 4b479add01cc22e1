#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

namespace lmx {

// Tells when a set file may have changed on disk: written in place, replaced by a rename (the
// watch on the old file ends there, so it is taken up again on the new one), removed or made
// again. Watches the file's folder too, for a file made again after it was gone. A burst of
// changes is one signal. Network file systems may tell nothing: the window also looks when it
// becomes active.
class SetFileWatcher : public QObject
{
    Q_OBJECT
public:
    explicit SetFileWatcher(QObject* parent = nullptr);

    // Empty: watches nothing.
    void watch(const QString& path);
    const QString& path() const { return m_path; }

Q_SIGNALS:
    void mayHaveChanged();

private:
    void onChange();

    QFileSystemWatcher m_watcher;
    QTimer m_settle;
    QString m_path;
};

} // namespace lmx
