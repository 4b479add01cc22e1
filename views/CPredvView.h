#pragma once

#include "views/CPaneView.h"

namespace lmx {

// The left pane: the pictures of the chosen directory, one row per file with its name, pixel
// size and depth, size on disk and date of last change.
//
// Construction (by the child frame, first of the two panes of a window):
//     auto* left = new CPredvView(doc, services, splitter);
// `services` is the program's one ViewServices (thumbnails, drag, last clicked index).
// Connect focusReceived (directory bar), commandRequested (Space: 157) and
// contextMenuRequested ("Left" popup) and preliminaryDirectoryChanged. Handles commands 139,
// 140, 133 and 146.
class CPredvView : public CPaneView
{
    Q_OBJECT
public:
    CPredvView(CLumarexDoc& doc, ViewServices& services, QWidget* parent = nullptr);

    bool onCommand(int command) override;
    std::optional<bool> commandEnabled(int command) const override;

    static QList<TextLine> preliminaryEmptyLines();
    // The text column of an entry whose texts start at top: the name, then (when the file's
    // status reads) pixel size and depth, size on disk and date of last change.
    static QList<TextLine> entryLines(const QString& name, const QString& path,
                                      const ThumbnailSource::Thumbnail& thumbnail, int top,
                                      int textHeight, bool withExtension);

protected:
    void drawRowTexts(QPainter& painter, const Row& row) override;
    QList<TextLine> emptyLines() const override { return preliminaryEmptyLines(); }
    QColor frameChangeColour() const override { return normalColour(); }
    bool handleKeyPress(QKeyEvent* event) override;
    void handleNavigationRelease() override;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void addSelected();
    void endDrag();
};

} // namespace lmx
