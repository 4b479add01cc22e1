#pragma once

#include "platform/CancelToken.h"
#include "platform/Executor.h"
#include "views/CSetView.h"
#include "views/PaneLayout.h"
#include "views/ThumbnailSource.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPixmap>

class QTimer;

namespace lmx {

class CAnimPictureWnd;
class CRecordTable;
struct ViewServices;

// What the two panes share: rows at fixed places over a constant scroll range, thumbnails
// from the program's cache (a repaint never waits for a decode), the selection frame of the
// active pane, navigation keys, selecting with the mouse, Tab to the other pane and the
// single-image preview of the other pane's picture while the own set is empty.
class CPaneView : public CSetView
{
    Q_OBJECT
public:
    enum class Side { Preliminary, Final };

    ~CPaneView() override;

    Side side() const { return m_side; }
    ViewServices& services() const { return m_services; }

    qsizetype currentIndex() const { return m_current; }
    void setCurrentIndex(qsizetype index);
    qsizetype firstVisibleIndex() const { return m_first; }
    int lastVisibleRow() const { return m_rows - 1; }
    int scrollUnitsPerImage() const { return m_units; }
    bool isModalOperation() const { return m_modal; }
    // Set by a command of this pane while its dialog is open, so that the dialog taking the
    // focus leaves the selection frame in place.
    void setModalOperation(bool on);
    CAnimPictureWnd& animationWindow() const { return *m_animation; }

    // cmd::FindDuplicates on this pane's own set, taken by the tables of both panes.
    void OnFindDuplicates();
    bool canFindDuplicates() const;

    // The other pane of the same window: set by the frame, else found among the siblings.
    void setOtherPane(CPaneView* other) { m_other = other; }
    CPaneView* otherPane() const;

    void OnUpdate() override;
    void repaintPane() override;

    // What assistive technologies read of the pane: the records on screen, the rectangle of
    // each (its selection frame, in viewport coordinates) and its texts, the name first.
    pane::VisibleRange visibleRecords() const;
    QRect recordRect(qsizetype index) const;
    virtual QStringList recordTexts(qsizetype index) const = 0;
    qsizetype recordCount() const;
    // The texts the pane shows while its set is empty, line by line.
    QStringList emptySetTexts() const;

    // Draws picture `index` of the other pane's set in this pane (its own set being empty).
    void showPreview(qsizetype index);
    bool isPreviewShown() const { return m_preview.active; }
    // Where the preview picture is drawn once decoded; empty while none is.
    QRect previewPictureRect() const { return m_preview.image.isNull() ? QRect() : m_preview.rect; }
    // Tests: wait for the preview decode started last.
    bool waitForPreview(int msecs) { return m_previewWork.waitForDone(msecs); }

    // Colours of both panes.
    static QColor backgroundColour() { return QColor(255, 251, 240); }
    static QColor normalColour() { return QColor(45, 90, 140); }
    static QColor manualSortColour() { return QColor(255, 0, 128); }
    static QColor finalFrameChangeColour() { return QColor(0, 64, 128); }
    static QColor emptyTextColour() { return QColor(165, 194, 226); }
    static QString noImageText() { return QStringLiteral("Нет изображения"); }

    // One line of text of a pane: its top and its text.
    struct TextLine
    {
        int y;
        QString text;
    };

    // "Arial" whose line (ascent + descent) is `height` pixels, as the panes draw text.
    static QFont paneFont(int height);

protected:
    CPaneView(CLumarexDoc& doc, ViewServices& services, Side side, QWidget* parent);

    struct Row
    {
        qsizetype index = 0;
        int top = 0;  // row top on screen
        QString path; // field 13, resolved
        ThumbnailSource::Thumbnail thumbnail;
        QRect imageRect; // Ready thumbnails only
    };

    const CRecordTable& ownSet() const;
    const CRecordTable& otherSet() const;
    bool isActivePane() const;
    const pane::Geometry& geometry() const { return m_geometry; }
    const QFont& textFont() const { return m_font; }

    virtual void drawRowTexts(QPainter& painter, const Row& row) = 0;
    virtual QList<TextLine> emptyLines() const = 0;
    virtual QColor frameChangeColour() const = 0;
    // The colour of a row's texts, "Нет изображения" included.
    virtual QColor rowTextColour() const { return normalColour(); }
    // The pane's own keys; false passes the key on to the shared ones.
    virtual bool handleKeyPress(QKeyEvent* event) = 0;
    virtual void handleNavigationRelease() = 0;

    // Selects the record under a viewport point; false when there is none.
    bool selectAt(const QPoint& pos);
    // A navigation key with manual sort off; nothing while the set is empty.
    void navigate(pane::NavKey key);
    // The other pane previews this pane's current picture when its own set is empty.
    void runPreviewTrigger();
    // Scroll so that record index is the top row, as far as the range allows.
    void scrollToRecord(qsizetype index);
    void scrollToTop();
    // After the set was emptied or rebuilt: first record, top of the list.
    void resetSelection();
    void scrollHorizontally(int delta);
    // Selection changed without scrolling: redraw the frame in the change colour.
    void selectionFrameChanged();
    // Recomputes rows, units, the first visible index and the scroll sizes.
    void updateLayout();
    static std::optional<pane::NavKey> navKey(int qtKey);
    bool isBusy() const;
    // Keeps the current index inside the set after it shrank by other means.
    void clampCurrent();
    // The file commands of both panes on the current picture: open it with its associated
    // program (157 / 162) and rename or copy it under a new name (198 / 200).
    void openCurrentExternally();
    void renameCurrentFile();

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;

    qsizetype m_current = 0;
    qsizetype m_previous = 0;
    bool m_modal = false;
    int m_sideInUse = 0; // the side this pane has told the thumbnail source it draws at
    // The thumbnail side in the screen's device pixels: what the pane asks the source for.
    int m_deviceSide = 0;

private:
    struct Preview
    {
        bool active = false;
        qsizetype index = -1; // the other pane's record shown
        QImage image;
        QRect rect;
        CancelToken shown; // cancelled when the preview is cleared: a decode for it goes
    };

    // Bitmap 216: a small framed picture beside the empty-set texts.
    static QPixmap makeBitmap216();
    void paintRows(QPainter& painter);
    void handAhead(qsizetype first, qsizetype end);
    bool aheadIsCurrent() const;
    void dropStaleAhead();
    void paintEmptySet(QPainter& painter);
    void readGeometry();
    void clearPreview();
    void stopAnimation();
    void previewDecoded(const CancelToken& shown, const QImage& image, const QRect& rect);
    // Tells assistive technologies which record became current while the pane has the focus.
    void announceCurrent();

    Side m_side;
    // The set's pictures last handed to be made ahead, and what they were made from.
    struct Ahead
    {
        quint64 listId = 0;
        QStringList paths;
        int side = 0;
        QString firstField;
        QString lastField;
        qsizetype startAt = -1;
        int scrollValue = 0;
        bool upward = false;
    } m_ahead;
    ViewServices& m_services;
    CPaneView* m_other = nullptr;
    CAnimPictureWnd* m_animation = nullptr;
    QPixmap m_bitmap216;

    pane::Geometry m_geometry;
    QFont m_font;
    int m_fontHeight = -1;
    int m_rows = 1;
    int m_units = 1;
    qsizetype m_first = 0;
    bool m_frameHidden = false;
    bool m_frameChanged = false;
    qsizetype m_announced = -1;

    Preview m_preview;
    // A resized pane lays its preview out again once the resizing pauses.
    QTimer* m_previewRelayout = nullptr;
    Executor m_previewWork{1};
};

} // namespace lmx
