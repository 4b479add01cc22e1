#pragma once

#include "views/CPaneView.h"

namespace lmx {

// The right pane: the final set, one row per record with the fields the view settings show.
//
// Construction (by the child frame, after the CPredvView of the same window):
//     auto* right = new CLumarexView(doc, services, splitter);
// `services` is the program's one ViewServices (thumbnails, drag); connect focusReceived,
// commandRequested, commandStatesChanged and contextMenuRequested (see CSetView) as for the
// left pane. Its commands are those of commandTable(); Enter and double click request
// cmd::EditSelected, Space requests cmd::OpenFinalExternally.
class CLumarexView : public CPaneView
{
    Q_OBJECT
public:
    CLumarexView(CLumarexDoc& doc, ViewServices& services, QWidget* parent = nullptr);

    // The commands this pane takes, with their handlers and enabled rules. Sorting,
    // filtering, the whole-field operations and the image buffer are carried out by the
    // document's set operations.
    static std::span<const CommandEntry<CLumarexView>> commandTable();
    std::optional<BoundCommand> command(int command) override;

    // cmd::EditSelected, Enter and double click: dialog 159 over the current record, with the
    // pane's modal operation held while it is open.
    void OnEditSelected();
    // cmd::EditAll: dialog 158 over every record.
    void OnEditAll();
    // cmd::DeleteSelected and Delete: the current record, without asking.
    void OnDeleteSelected();
    // cmd::DeleteAll: every record, after asking.
    void OnDeleteAll();
    // cmd::SetFilter and cmd::RemoveFilter: the first record of the new set becomes current,
    // at the top of the pane.
    void OnSetFilter();
    void OnRemoveFilter();
    // The end of a drag from any preliminary pane over this pane.
    void dropDrag();

    static QList<TextLine> finalEmptyLines();
    // The fields of record index that the view settings show, from top down.
    QList<TextLine> recordLines(qsizetype index, int top) const;
    // The name, then "field name: value" for every other field the view settings show that
    // holds a value, each whole.
    QStringList recordTexts(qsizetype index) const override;

protected:
    void drawRowTexts(QPainter& painter, const Row& row) override;
    QList<TextLine> emptyLines() const override { return finalEmptyLines(); }
    QColor frameChangeColour() const override { return finalFrameChangeColour(); }
    QColor rowTextColour() const override;
    bool handleKeyPress(QKeyEvent* event) override;
    void handleNavigationRelease() override;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void requestModal(int command);
    void manualSortKey(int qtKey);
};

} // namespace lmx
