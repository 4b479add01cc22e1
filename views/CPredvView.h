#pragma once

#include "views/CPaneView.h"

namespace lmx {

// The left pane: the pictures of the chosen directory, one row per file with its name, pixel
// size and depth, size on disk and date of last change.
//
// Construction (by the child frame, first of the two panes of a window):
//     auto* left = new CPredvView(doc, services, splitter);
// `services` is the program's one ViewServices (thumbnails, drag, last clicked index).
// Connect focusReceived (directory bar), commandRequested (Space), contextMenuRequested
// ("Left" popup), commandStatesChanged and preliminaryDirectoryChanged. Its commands are those
// of commandTable().
class CPredvView : public CPaneView
{
    Q_OBJECT
public:
    CPredvView(CLumarexDoc& doc, ViewServices& services, QWidget* parent = nullptr);

    // The commands this pane takes, with their handlers and enabled rules.
    static std::span<const CommandEntry<CPredvView>> commandTable();
    std::optional<BoundCommand> command(int command) override;

    void OnAddSelected();
    void OnAddAll();
    void OnReformFromDirectory();
    void OnClearPreliminary();

    static QList<TextLine> preliminaryEmptyLines();
    // The text column of an entry whose texts start at top: the name, then (when the file's
    // status reads) pixel size and depth, size on disk and date of last change.
    static QList<TextLine> entryLines(const QString& name, const QString& path,
                                      const ThumbnailSource::Thumbnail& thumbnail, int top,
                                      int textHeight, bool withExtension);
    // The texts of entryLines for record index, from the thumbnail the pane shows.
    QStringList recordTexts(qsizetype index) const override;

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
    void endDrag();
};

} // namespace lmx
