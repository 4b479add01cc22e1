#pragma once

#include "platform/UserInterface.h"

#include <QList>
#include <QPointer>

namespace lmx {

class CChildFrame;
class CLumarexApp;
class CSetView;

// The user-interface port of one document in the program: message boxes over the main
// window, dialogs from the dialog registry, redraws of the document's panes, the status pane
// of the main frame and the wait cursor.
class WidgetUserInterface final : public IUserInterface
{
public:
    explicit WidgetUserInterface(CLumarexApp& app) : m_app(app) {}
    ~WidgetUserInterface() override;

    Answer ask(const QString& text, Buttons buttons, MessageIcon icon) override;
    bool runDialog(DialogRequest& request) override;
    void requestRedraw(Redraw what) override;
    void setStatusText(const QString& text) override;
    void setWaitCursor(bool on) override;
    void setFileNotice(const QString& text) override;
    void showOutcome(const QString& text) override;

    // The document's windows in the order they were opened.
    void addFrame(CChildFrame* frame) { m_frames.append(frame); }
    void removeFrame(CChildFrame* frame) { m_frames.removeAll(frame); }
    const QList<CChildFrame*>& frames() const { return m_frames; }
    // The document's views: the panes of each window, preliminary first.
    QList<CSetView*> views() const;

private:
    CLumarexApp& m_app;
    QList<CChildFrame*> m_frames;
    int m_waitDepth = 0;
};

} // namespace lmx
