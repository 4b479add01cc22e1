#pragma once

#include <QAbstractScrollArea>

#include <optional>

namespace lmx {

class CLumarexDoc;

// What both panes share with the frames: the document they show, their part in command
// routing (the active view gets every command first) and the signal that brings the shared
// directory bar and status text in line when a pane receives the focus.
class CSetView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    CSetView(CLumarexDoc& doc, QWidget* parent);

    CLumarexDoc& document() const { return m_doc; }

    // True when the view handled the command.
    virtual bool onCommand(int command) = 0;
    // The command's state when this view rules on it; nullopt otherwise.
    virtual std::optional<bool> commandEnabled(int command) const = 0;
    // The document's "update all views": recompute the layout and repaint.
    virtual void OnUpdate() = 0;
    // The document's targeted repaint of this pane.
    void repaintPane() { viewport()->update(); }

Q_SIGNALS:
    void focusReceived(lmx::CSetView* view);

private:
    CLumarexDoc& m_doc;
};

} // namespace lmx
