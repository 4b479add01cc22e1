#pragma once

#include <QString>

namespace lmx {

enum class Answer { Ok, Cancel, Yes, No };
enum class Buttons {
    Ok,
    OkCancel,
    YesNo,
    YesNoCancel,
    YesNoDefaultNo, // Yes and No, No the default: a question before something hard to take back
    YesNoCancelDefaultNo, // the same with a way out: Yes changes what the user may not want changed
};
enum class MessageIcon { None, Information, Warning, Question, Error };

// Which panes a document asks to repaint.
enum class Redraw {
    AllViews,        // every view recomputes its layout and repaints
    FinalPane,       // the document's second view
    PreliminaryPane, // the document's first view
};

// Values handed to a dialog and, on OK, handed back. Each dialog defines its own subclass
// next to the command that opens it; the widget side recognises it by its name.
class DialogRequest
{
public:
    virtual ~DialogRequest();
    virtual QString dialogName() const = 0;
};

// The one way the core reaches the user. The program implements it with message boxes,
// dialogs and its panes; tests with a script of answers that records every message.
class IUserInterface
{
public:
    virtual ~IUserInterface();

    // Message box captioned "Lumarex".
    virtual Answer ask(const QString& text, Buttons buttons, MessageIcon icon) = 0;
    // True on OK, with the request's values replaced by the dialog's.
    virtual bool runDialog(DialogRequest& request) = 0;
    virtual void requestRedraw(Redraw what) = 0;
    virtual void setStatusText(const QString& text) = 0;
    virtual void setWaitCursor(bool on) = 0;
    // A lasting note about the document's file in the status bar (empty: none), kept while
    // the document's window is the active one. Nothing where there is no status bar.
    virtual void setFileNotice(const QString& text) { (void)text; }
    // What a command did, told in passing (how many records it filled, wrote or copied), as a
    // file manager tells it: in the status bar's message pane, without a box to close.
    virtual void showOutcome(const QString& text) { (void)text; }

    void notify(const QString& text, MessageIcon icon = MessageIcon::Warning)
    {
        ask(text, Buttons::Ok, icon);
    }
};

// The wait cursor for the length of a scope.
class WaitCursor
{
public:
    explicit WaitCursor(IUserInterface& ui) : m_ui(ui) { m_ui.setWaitCursor(true); }
    ~WaitCursor() { m_ui.setWaitCursor(false); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    IUserInterface& m_ui;
};

} // namespace lmx
