// Saving a set: asking for its path, refusing a file open in another window and saving over a
// file changed on disk.
#include "app/CLumarexApp.h"

#include "app/CMainFrame.h"
#include "app/ShellServices.h"
#include "document/CLumarexDoc.h"
#include "document/SetFileReview.h"

#include <QFileInfo>

namespace lmx {

bool CLumarexApp::SaveModified(CLumarexDoc& doc)
{
    if (!doc.IsModified())
        return true;
    const Answer answer = showMessage(QStringLiteral("Save changes to %1?").arg(doc.title()),
                                      Buttons::YesNoCancel, MessageIcon::Warning);
    switch (answer) {
    case Answer::Yes:
        return DoFileSave(doc, false);
    case Answer::No:
        return true;
    default:
        return false;
    }
}

bool CLumarexApp::DoFileSave(CLumarexDoc& doc, bool askForPath)
{
    QString path = doc.pathName();
    if (askForPath || path.isEmpty()) {
        const QString suggested = withSetFileExtension(path.isEmpty() ? doc.title() : path);
        const QString chosen = m_services->saveFileName(m_mainFrame.get(), suggested);
        path = withSetFileExtension(chosen);
        if (path.isEmpty())
            return false;
        // A dialog that left the extension off asked about another file, if at all.
        if (path != chosen && QFileInfo::exists(path) &&
            showMessage(QStringLiteral("%1 already exists.\nDo you want to replace it?")
                            .arg(QFileInfo(path).fileName()),
                        Buttons::YesNo, MessageIcon::Warning) != Answer::Yes)
            return false;
    }
    if (setOpenAt(path, &doc)) {
        showMessage(QStringLiteral("Набор %1 открыт в другом окне программы.\nЧтобы сохранить "
                                   "этот набор в тот же файл, сначала закройте то окно, или "
                                   "выберите другое имя.")
                        .arg(path),
                    Buttons::Ok, MessageIcon::Warning);
        return false;
    }
    ExternalChange onChange = ExternalChange::Refuse;
    switch (ConfirmSaveOver(doc, path)) {
    case SaveOver::Save:
        break;
    case SaveOver::SaveAnyway:
        onChange = ExternalChange::Replace;
        break;
    case SaveOver::SaveAs:
        return DoFileSave(doc, true);
    case SaveOver::Cancel:
        return false;
    }
    if (!doc.OnSaveDocument(path, onChange))
        return false;
    watchSetFile(doc);
    m_recent.add(doc.pathName());
    if (m_mainFrame)
        m_mainFrame->refreshRecentFiles();
    updateTitles(doc);
    return true;
}

} // namespace lmx
