#pragma once

#include "views/CPaneView.h"

namespace lmx {

// The right pane: the final set, one row per record with the fields the view settings show.
//
// Construction (by the child frame, after the CPredvView of the same window):
//     auto* right = new CLumarexView(doc, services, splitter);
// `services` is the program's one ViewServices (thumbnails, drag); connect focusReceived,
// commandRequested and contextMenuRequested (see CSetView) as for the left pane.
// Handles commands 144 and 145; Enter and double click request 142, Space requests 162.
class CLumarexView : public CPaneView
{
    Q_OBJECT
public:
    CLumarexView(CLumarexDoc& doc, ViewServices& services, QWidget* parent = nullptr);

    bool onCommand(int command) override;
    std::optional<bool> commandEnabled(int command) const override;

    // Command 144 and Delete: the current record, without asking.
    void OnDeleteSelected();
    // Command 145: every record, after asking.
    void OnDeleteAll();
    // The end of a drag from any preliminary pane over this pane.
    void dropDrag();

    static QList<TextLine> finalEmptyLines();
    // The fields of record index that the view settings show, from top down.
    QList<TextLine> recordLines(qsizetype index, int top) const;

protected:
    void drawRowTexts(QPainter& painter, const Row& row) override;
    QList<TextLine> emptyLines() const override { return finalEmptyLines(); }
    QColor frameChangeColour() const override { return finalFrameChangeColour(); }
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
