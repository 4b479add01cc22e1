#include "app/WidgetUserInterface.h"

#include "app/CChildFrame.h"
#include "app/CLumarexApp.h"
#include "app/CMainFrame.h"
#include "app/ShellServices.h"
#include "dialogs/DialogRegistry.h"
#include "views/CSetView.h"

#include <QApplication>

namespace lmx {

WidgetUserInterface::~WidgetUserInterface()
{
    // Qt's override cursors form a stack for the whole application; entries left by this object
    // would outlive it.
    while (m_waitDepth > 0)
        setWaitCursor(false);
}

Answer WidgetUserInterface::ask(const QString& text, Buttons buttons, MessageIcon icon)
{
    return m_app.showMessage(text, buttons, icon);
}

bool WidgetUserInterface::runDialog(DialogRequest& request)
{
    const DialogRegistry::Runner* runner = DialogRegistry::instance().find(request.dialogName());
    // A dialog without a runner is reported to the user and then looks like a cancelled one to the
    // caller.
    if (!runner) {
        m_app.notifyNotAvailable(request.dialogName());
        return false;
    }
    return (*runner)(request, m_app.mainFrame());
}

QList<CSetView*> WidgetUserInterface::views() const
{
    // Callers rely on this order: index 0 is the preliminary and index 1 the final pane of the
    // window opened first.
    QList<CSetView*> result;
    for (CChildFrame* frame : m_frames) {
        result.append(frame->preliminaryPane());
        result.append(frame->finalPane());
    }
    return result;
}

void WidgetUserInterface::requestRedraw(Redraw what)
{
    // A redraw follows every change of the document's sets, its filter, manual sort mode and
    // undo: what the enabled rules read.
    if (CMainFrame* frame = m_app.mainFrame())
        frame->scheduleCommandStates();
    const QList<CSetView*> all = views();
    switch (what) {
    case Redraw::AllViews:
        for (CSetView* view : all)
            view->OnUpdate();
        break;
    case Redraw::FinalPane:
        // The list is empty while the document has no window, hence the size checks.
        if (all.size() > 1)
            all[1]->repaintPane();
        break;
    case Redraw::PreliminaryPane:
        if (!all.isEmpty())
            all[0]->repaintPane();
        break;
    }
}

void WidgetUserInterface::setStatusText(const QString& text)
{
    if (CMainFrame* frame = m_app.mainFrame()) {
        frame->setSetStatusText(text);
        frame->scheduleCommandStates();
    }
}

void WidgetUserInterface::setFileNotice(const QString& text)
{
    CMainFrame* main = m_app.mainFrame();
    if (main && m_frames.contains(main->activeChildFrame()))
        main->setFileNotice(text);
}

void WidgetUserInterface::showOutcome(const QString& text)
{
    if (CMainFrame* main = m_app.mainFrame())
        main->showOutcome(text);
}

void WidgetUserInterface::setWaitCursor(bool on)
{
    if (on) {
        ++m_waitDepth;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (m_waitDepth > 0) {
        --m_waitDepth;
        QApplication::restoreOverrideCursor();
    }
}

} // namespace lmx
