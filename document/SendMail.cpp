/*
 * Hands a set to the desktop's mail program as an attachment. A saved, unmodified set is attached
 * from where it lies; otherwise writeCopy() puts its current state into a new directory, which
 * outlives the call. removeStaleMailCopies() later clears such directories by age, recognising
 * them by the name prefix that writeCopy() gives them.
 */
#include "document/SendMail.h"

#include "document/CLumarexDoc.h"
#include "document/SetFileArchive.h"
#include "platform/DesktopShell.h"
#include "platform/UserInterface.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

namespace lmx {
namespace {

QString attachmentName(const CLumarexDoc& doc)
{
    if (!doc.pathName().isEmpty())
        return QFileInfo(doc.pathName()).fileName();
    QString title = doc.title();
    // A slash in the title would be read as a directory separator in the path built from this
    // name.
    title.replace(u'/', u'_');
    return title.isEmpty() ? QStringLiteral("Lumarex.lmx") : title + QStringLiteral(".lmx");
}

// The current state as a set file in a fresh directory; empty on failure.
QString writeCopy(CLumarexDoc& doc, const QString& scratchDirectory)
{
    if (!QDir().mkpath(scratchDirectory))
        return {};
    // A directory for each copy lets the attachment keep its plain name without clashing with an
    // earlier send. An early return below removes the directory again.
    QTemporaryDir dir(QDir(scratchDirectory).filePath(QStringLiteral("send-XXXXXX")));
    if (!dir.isValid())
        return {};
    QByteArray bytes;
    SetFileArchive ar = SetFileArchive::forStoring(bytes);
    doc.Serialize(ar);
    const QString path = dir.filePath(attachmentName(doc));
    QSaveFile file(path);
    // A short write counts as failure too, and the file appears under its final name only with
    // commit().
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return {};
    // From here the copy must stay on disk, as the mail program may read it after this function
    // has returned.
    dir.setAutoRemove(false);
    return path;
}

class CurrentDirectoryKeeper
{
public:
    CurrentDirectoryKeeper() : m_path(QDir::currentPath()) {}
    ~CurrentDirectoryKeeper() { QDir::setCurrent(m_path); }
    CurrentDirectoryKeeper(const CurrentDirectoryKeeper&) = delete;
    CurrentDirectoryKeeper& operator=(const CurrentDirectoryKeeper&) = delete;

private:
    QString m_path;
};

} // namespace

bool OnFileSendMail(CLumarexDoc& doc, IDesktopShell& shell, const QString& scratchDirectory)
{
    // Declared first, so the directory is restored on every way out.
    const CurrentDirectoryKeeper keeper;
    QString attachment = doc.pathName();
    if (doc.IsModified() || attachment.isEmpty()) {
        WaitCursor wait(doc.ui());
        attachment = writeCopy(doc, scratchDirectory);
        if (attachment.isEmpty()) {
            doc.ui().notify(QStringLiteral("Failed to save document."));
            return false;
        }
    }
    if (!shell.sendMail(attachment, doc.title())) {
        doc.ui().notify(QStringLiteral("Send Mail failed to send message."));
        return false;
    }
    return true;
}

void removeStaleMailCopies(const QString& scratchDirectory, const QDateTime& olderThan)
{
    const QDir root(scratchDirectory);
    if (!root.exists())
        return;
    const QFileInfoList entries =
        root.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo& entry : entries) {
        // Links are passed over, because the removal below would work on the directory they point
        // to.
        if (!entry.fileName().startsWith(QStringLiteral("send-")) || entry.isSymLink())
            continue;
        bool fresh = false;
        QDirIterator it(entry.absoluteFilePath(), QDir::Files | QDir::Hidden);
        while (it.hasNext()) {
            if (it.nextFileInfo().lastModified() >= olderThan)
                fresh = true;
        }
        // Both times count: rewriting a file does not change the time of its directory, and an
        // empty directory has no file to judge by.
        if (!fresh && entry.lastModified() < olderThan)
            QDir(entry.absoluteFilePath()).removeRecursively();
    }
}

} // namespace lmx
