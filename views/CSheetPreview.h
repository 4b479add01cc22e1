#pragma once

#include "platform/CancelToken.h"
#include "platform/Executor.h"
#include "platform/LargeBlocksMapped.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QImage>
#include <QPageLayout>
#include <QPointer>
#include <QWidget>

#include <memory>

class QAction;
class QToolBar;

namespace lmx {

class ContactSheet;
class SheetPageArea;

// The print preview of a set: its own toolbar (Печать, Следующая, Предыдущая, Две страницы,
// Увеличить, Уменьшить, Закрыть) over the pages. Pages are drawn when they come into view,
// off the user-interface thread, each with the page routine of the sheet; only the pages on
// screen and a few neighbours are kept, so a set of any length opens at once.
//
//     auto* preview = new CSheetPreview(sheet, printer.pageLayout(), frame);
//     connect(preview, &CSheetPreview::closeRequested, ...);  // Esc, "Закрыть"
//     connect(preview, &CSheetPreview::printRequested, ...);  // "Печать..."
//     connect(preview, &CSheetPreview::statusTextChanged, ...);
class CSheetPreview : public QWidget
{
    Q_OBJECT
public:
    enum class Zoom { Fit = 0, Actual = 1, Double = 2 };

    CSheetPreview(std::shared_ptr<const ContactSheet> sheet, const QPageLayout& layout,
                  QWidget* parent = nullptr);
    ~CSheetPreview() override;

    const ContactSheet& sheet() const { return *m_sheet; }
    // The set or its print settings changed while the preview is open: its pages are drawn
    // anew from this sheet, on the same page where that still exists.
    void setSheet(std::shared_ptr<const ContactSheet> sheet);
    int pageCount() const;
    int currentPage() const { return m_page; }
    bool twoPages() const { return m_twoPages; }
    Zoom zoom() const { return m_zoom; }
    // "Страница 3" or "Страницы 3-4".
    QString statusText() const;
    QToolBar* toolBar() const { return m_toolBar; }
    QAction* action(const QString& objectName) const;
    // The dots per inch the pages are drawn at for the present view.
    int pageDpi() const;
    // True once page p is drawn for the current view and shown.
    bool isPageShown(int page) const;
    // The bytes of the pages kept drawn.
    qint64 keptPageBytes() const;

    void setPage(int page);
    void nextPage();
    void previousPage();
    void setTwoPages(bool two);
    void zoomIn();
    void zoomOut();

Q_SIGNALS:
    void closeRequested();
    void printRequested();
    void statusTextChanged(const QString& text);
    // A page arrived from its drawing and is on screen now.
    void pageShown(int page);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class SheetPageArea;
    void updateActions();
    void viewChanged();

    std::shared_ptr<const ContactSheet> m_sheet;
    QPageLayout m_layout;
    QToolBar* m_toolBar = nullptr;
    SheetPageArea* m_area = nullptr;
    QAction* m_print = nullptr;
    QAction* m_next = nullptr;
    QAction* m_previous = nullptr;
    QAction* m_pages = nullptr;
    QAction* m_zoomIn = nullptr;
    QAction* m_zoomOut = nullptr;
    QAction* m_close = nullptr;
    int m_page = 1;
    bool m_twoPages = false;
    Zoom m_zoom = Zoom::Fit;
};

// The pages of the preview: fitted into the view, or at a zoom with scroll bars to pan. In
// the fitted view the vertical scroll bar moves through the pages.
class SheetPageArea : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit SheetPageArea(CSheetPreview& preview);
    ~SheetPageArea() override;

    void viewChanged();
    void dropPages();
    bool isPageShown(int page) const;
    // The dots per inch pages are drawn at for the present view.
    int pageDpi() const;
    qint64 keptBytes() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    struct Key
    {
        int page;
        int dpi;
        bool operator==(const Key&) const = default;
    };
    friend size_t qHash(const Key& k, size_t seed = 0) { return qHashMulti(seed, k.page, k.dpi); }

    QList<int> shownPages() const;
    QSize pagePixels(int dpi) const;
    void request(int page, int dpi);
    void delivered(Key key, QImage image, const CancelToken& sheet);
    void updateScrollBars();
    void keepWithinBudget();

    CSheetPreview& m_preview;
    LargeBlocksMapped m_largeBlocksMapped; // pages and their pictures leave nothing behind
    // One page at a time; its pictures are decoded in parallel by the page routine's source.
    Executor m_drawing{1};
    QHash<Key, QImage> m_cache;
    QList<Key> m_recent; // the keys of m_cache, the most recently drawn last
    QList<Key> m_pending;
    CancelToken m_view;  // cancelled when what is shown changes: pages asked for before go
    CancelToken m_sheet; // cancelled when the sheet is replaced: pages drawn from it go
    bool m_updatingBars = false;
};

} // namespace lmx
