#pragma once

#include "dialogs/StartFolder.h"

#include <QHash>
#include <QString>

#include <functional>

class QFileDialog;
class QWidget;

namespace lmx {

class ProfileStore;

// Where the program's file and folder dialogs open and what they remember: every one of
// them goes through here, so that none opens in the process's working directory by chance.
class DialogFolders
{
public:
    // Where the user is: the active set's file and its preliminary directory.
    struct Places
    {
        QString setFile;
        QString preliminaryDirectory;
    };

    // The program hands in its profile (nullptr: remember for this run only) and a way to ask
    // where the user is.
    void setStore(ProfileStore* store)
    {
        m_store = store;
        m_thisRun.clear();
    }
    void setPlaces(std::function<Places()> places) { m_places = std::move(places); }

    QString startFolder(FolderKind kind, const QString& typed = {}) const;
    // Keeps the folder of a chosen file, or a chosen folder itself, for the kind.
    void remember(FolderKind kind, const QString& chosen);

    // Points the dialog at its start folder and preselects the typed file's name.
    void prepare(QFileDialog& dialog, FolderKind kind, const QString& typed = {}) const;
    // Shows a prepared dialog; on OK the first chosen path (absolute), remembered for the kind.
    QString exec(QFileDialog& dialog, FolderKind kind);
    // The desktop's folder chooser.
    QString chooseDirectory(QWidget* parent, const QString& title, FolderKind kind,
                            const QString& typed = {});

    static DialogFolders& instance();

private:
    ProfileStore* m_store = nullptr;
    std::function<Places()> m_places;
    QHash<FolderKind, QString> m_thisRun;
};

} // namespace lmx
