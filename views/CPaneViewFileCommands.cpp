// The commands of both panes on their pictures and files: find duplicates, open with the
// associated program, rename or copy.
#include "views/CPaneView.h"

#include "document/CLumarexDoc.h"
#include "imaging/DuplicatesCommand.h"
#include "platform/DesktopShell.h"
#include "setops/FileOperations.h"
#include "views/ViewServices.h"

namespace lmx {

void CPaneView::OnFindDuplicates()
{
    const bool before = isModalOperation();
    setModalOperation(true);
    const bool removed = FindDuplicates(
        document(), m_side == Side::Final ? DuplicateSource::Final : DuplicateSource::Preliminary);
    setModalOperation(before);
    if (removed) {
        clampCurrent();
        viewport()->update();
    }
}

bool CPaneView::canFindDuplicates() const
{
    return ownSet().recordCount() >= 2;
}

void CPaneView::openCurrentExternally()
{
    clampCurrent();
    const PaneSet pane = m_side == Side::Final ? PaneSet::Final : PaneSet::Preliminary;
    class NoDesktop final : public IDesktopShell
    {
    public:
        bool openWithAssociatedProgram(const QString&) override { return false; }
        bool mailAvailable() const override { return false; }
        bool sendMail(const QString&, const QString&) override { return false; }
    } none;
    OpenWithAssociatedProgram(document(), pane, m_current,
                              m_services.desktop ? *m_services.desktop : none);
}

void CPaneView::renameCurrentFile()
{
    clampCurrent();
    const PaneSet pane = m_side == Side::Final ? PaneSet::Final : PaneSet::Preliminary;
    m_modal = true;
    const RenameOutcome outcome = RenameOrCopyFile(document(), pane, m_current);
    m_modal = false;
    if (outcome.changed && m_services.thumbnails) {
        m_services.thumbnails->forget(outcome.oldFile);
        m_services.thumbnails->forget(outcome.newFile);
    }
    viewport()->update();
}

} // namespace lmx
