#pragma once

#include "platform/CommandMap.h"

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

    // The entry of this view's command table that takes `command`, bound to this view;
    // nullopt passes the command on along the route.
    virtual std::optional<BoundCommand> command(int command) = 0;
    // The document's "update all views": recompute the layout and repaint.
    virtual void OnUpdate() = 0;
    // The document's targeted repaint of this pane.
    virtual void repaintPane() { viewport()->update(); }

Q_SIGNALS:
    // Connect to bring the shared directory bar in line with document().currentDirectory()
    // ("(Директория с изображениями)" when it is empty); the pane refreshes the status text
    // itself.
    void focusReceived(lmx::CSetView* view);
    // A key or double click of the pane asks for a command (Enter: cmd::EditSelected, Space:
    // cmd::OpenPreliminaryExternally / cmd::OpenFinalExternally). Route it like a menu
    // command, synchronously: the pane keeps its selection frame while a dialog opened by it
    // is up.
    void commandRequested(int command);
    // Something a command's enabled rule may read changed in the pane (its current entry, a
    // modal operation): the frame refreshes the states.
    void commandStatesChanged();
    // The pane's context popup ("Left" or "Right" of menu 131) at a global position; its
    // commands go to this view.
    void contextMenuRequested(lmx::CSetView* view, const QPoint& globalPos);
    // The left pane cleared (cmd::ClearPreliminary) or reformed (cmd::ReformFromDirectory)
    // its set: bring the directory bar in line and, after a reform, add the chosen directory
    // to the history.
    void preliminaryDirectoryChanged(lmx::CSetView* view, bool addToHistory);

protected:
    // Every key, mouse and paint handler of a pane runs inside these: an index outside a
    // column abandons what the handler was doing with the framework's report instead of
    // unwinding through the event loop.
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    CLumarexDoc& m_doc;
};

} // namespace lmx
