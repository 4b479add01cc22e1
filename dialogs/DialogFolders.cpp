/*
 * Chooses the folder a file dialog opens in, runs the dialog and keeps the folder of what was
 * picked. A typical pass goes from prepare through startFolder, which gathers candidate folders
 * and leaves the choice to chooseStartFolder, then to exec, which hands the result to remember.
 * What remember keeps in memory and in the profile is what the next startFolder reads back.
 */
#include "dialogs/DialogFolders.h"

#include "dialogs/DialogFit.h"
#include "platform/ProfileStore.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace lmx {

QString DialogFolders::startFolder(FolderKind kind, const QString& typed) const
{
    FolderFacts facts;
    facts.typed = typed;
    const QString name = rememberedFolderName(kind);
    // This run's folder wins over the stored one; the profile is read only when the run has none
    // and the kind has a name to store under.
    facts.remembered = m_thisRun.value(kind);
    if (facts.remembered.isEmpty() && m_store && !name.isEmpty())
        facts.remembered = m_store->readString(name);
    if (m_places) {
        const Places places = m_places();
        facts.setFile = places.setFile;
        facts.preliminaryDirectory = places.preliminaryDirectory;
    }
    facts.home = QDir::homePath();
    facts.working = QDir::currentPath();
    return chooseStartFolder(kind, facts,
                             [](const QString& path) { return QFileInfo(path).isDir(); });
}

void DialogFolders::remember(FolderKind kind, const QString& chosen)
{
    // A kind without a name is not kept at all, not even for this run.
    const QString name = rememberedFolderName(kind);
    if (name.isEmpty() || chosen.isEmpty())
        return;
    // /data/sets/a.txt keeps /data/sets, while an existing folder keeps itself. A path that does
    // not exist counts as a file, so its parent is kept.
    const QFileInfo info(chosen);
    const QString folder =
        QDir::cleanPath(info.isDir() ? info.absoluteFilePath() : info.absolutePath());
    m_thisRun.insert(kind, folder);
    if (m_store)
        m_store->writeString(name, folder);
}

void DialogFolders::prepare(QFileDialog& dialog, FolderKind kind, const QString& typed) const
{
    const QString start = startFolder(kind, typed);
    if (!start.isEmpty())
        dialog.setDirectory(start);
    // The name only: a relative typed path says nothing about the folder.
    const QFileInfo info(QString(typed).replace(u'\\', u'/'));
    // With backslashes turned, D:\sets\a.txt yields a.txt; a path ending in a slash has no name
    // and preselects nothing.
    if (dialog.fileMode() != QFileDialog::Directory && !info.fileName().isEmpty() && !info.isDir())
        dialog.selectFile(info.fileName());
    fitToTitleAndContent(dialog);
}

QString DialogFolders::exec(QFileDialog& dialog, FolderKind kind)
{
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString chosen = QFileInfo(dialog.selectedFiles().constFirst()).absoluteFilePath();
    remember(kind, chosen);
    return chosen;
}

QString DialogFolders::chooseDirectory(QWidget* parent, const QString& title, FolderKind kind,
                                       const QString& typed)
{
    QFileDialog dialog(parent, title);
    // The mode must be set before prepare, which reads it to decide whether to preselect a file.
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    prepare(dialog, kind, typed);
    return exec(dialog, kind);
}

DialogFolders& DialogFolders::instance()
{
    static DialogFolders folders;
    return folders;
}

} // namespace lmx
