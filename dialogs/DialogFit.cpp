#include "dialogs/DialogFit.h"

#include <QAbstractItemView>
#include <QDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLayout>
#include <QListView>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <utility>
#include <vector>

namespace lmx {
namespace {

constexpr int kCapCharacters = 80;
// Lines measured per column: the longest by characters.
constexpr size_t kMeasuredLines = 64;
const char* const kWatched = "lmxFitWatched";
const char* const kRefitPending = "lmxRefitPending";

int availableWidth(const QWidget& widget)
{
    const QScreen* screen = widget.screen() ? widget.screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().width() : 1024;
}

// A line shorter in characters than all of the longest few is hardly wider than they are:
// measuring those few keeps a list of 30000 records quick to open.
int widestLine(const QAbstractItemView& view, int column)
{
    const QAbstractItemModel* model = view.model();
    if (!model)
        return 0;
    const QModelIndex root = view.rootIndex();
    const int rows = model->rowCount(root);
    std::vector<std::pair<qsizetype, int>> lengths;
    lengths.reserve(size_t(rows));
    for (int r = 0; r < rows; ++r)
        lengths.emplace_back(model->index(r, column, root).data(Qt::DisplayRole).toString().size(),
                             r);
    const size_t measured = std::min(lengths.size(), kMeasuredLines);
    std::partial_sort(lengths.begin(), lengths.begin() + qsizetype(measured), lengths.end(),
                      [](const auto& a, const auto& b) { return a.first > b.first; });
    int widest = 0;
    for (size_t i = 0; i < measured; ++i)
        widest = std::max(
            widest, view.sizeHintForIndex(model->index(lengths[i].second, column, root)).width());
    return widest;
}

// The combo boxes' popups are views too, but windows of their own.
bool isDialogList(const QAbstractItemView& view, const QDialog& dialog)
{
    return view.window() == &dialog && view.model();
}

bool isFixedWidth(const QWidget& widget)
{
    return widget.minimumWidth() == widget.maximumWidth();
}

void growWindowWidth(QWidget& window, int width)
{
    if (isFixedWidth(window)) {
        window.setFixedWidth(width);
        return;
    }
    if (window.maximumWidth() < width)
        window.setMaximumWidth(width);
    window.resize(width, window.height());
}

// In a dialog placed by coordinates, what lies right of the view moves with its edge and
// what spans across that edge widens with it.
void widenPlaced(QWidget& view, int delta)
{
    QWidget* parent = view.parentWidget();
    const int oldEdge = view.x() + view.width();
    const QList<QWidget*> siblings = parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* sibling : siblings) {
        if (sibling == &view || sibling->isWindow())
            continue;
        const QRect g = sibling->geometry();
        if (g.x() >= oldEdge)
            sibling->move(g.x() + delta, g.y());
        else if (g.x() + g.width() > oldEdge)
            sibling->resize(g.width() + delta, g.height());
    }
    if (isFixedWidth(view))
        view.setFixedWidth(view.width() + delta);
    else
        view.resize(view.width() + delta, view.height());
    growWindowWidth(*parent, parent->width() + delta);
}

bool isPlacedByHand(const QDialog& dialog)
{
    return dialog.layout() == nullptr;
}

// Grow only: a list never narrows under the user.
void widenList(QAbstractItemView& view, int wanted)
{
    auto* dialog = qobject_cast<QDialog*>(view.window());
    if (!dialog)
        return;
    if (isPlacedByHand(*dialog) && view.parentWidget() == dialog) {
        if (wanted > view.width())
            widenPlaced(view, wanted - view.width());
        return;
    }
    const int current =
        view.isVisible()
            ? view.width()
            : std::max(view.minimumWidth(), std::min(view.sizeHint().width(), view.maximumWidth()));
    if (wanted <= current)
        return;
    if (view.maximumWidth() < wanted)
        view.setMaximumWidth(wanted);
    view.setMinimumWidth(wanted);
}

void fitList(QListView& view)
{
    // A list of uniform lines takes its last line's width for all: longer ones would be
    // elided, never scrolled. Laid out in batches, a long list still opens at once.
    if (view.uniformItemSizes() && view.model()->rowCount(view.rootIndex()) > 1) {
        const QModelIndex last = view.model()->index(view.model()->rowCount(view.rootIndex()) - 1,
                                                     view.modelColumn(), view.rootIndex());
        if (widestLine(view, view.modelColumn()) > view.sizeHintForIndex(last).width()) {
            view.setUniformItemSizes(false);
            view.setLayoutMode(QListView::Batched);
        }
    }
    const int chrome = 2 * view.frameWidth() + 2 * view.spacing() + 4 +
                       view.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &view);
    widenList(view, std::min(widestLine(view, view.modelColumn()) + chrome, listWidthCap(view)));
}

// Columns grow to their lines up to the cap; the view itself scrolls.
void fitColumns(QAbstractItemView& view, QHeaderView& header)
{
    const int cap = listWidthCap(view);
    const int grid = qobject_cast<QTableView*>(&view) ? 1 : 0;
    for (int c = 0; c < header.count(); ++c) {
        if (header.isSectionHidden(c) || header.sectionResizeMode(c) != QHeaderView::Interactive)
            continue;
        if (header.stretchLastSection() && header.visualIndex(c) == header.count() - 1)
            continue;
        const int wanted =
            std::min(std::max(widestLine(view, c) + grid, header.sectionSizeHint(c)), cap);
        if (header.sectionSize(c) < wanted)
            header.resizeSection(c, wanted);
    }
}

void fitView(QAbstractItemView& view)
{
    if (auto* list = qobject_cast<QListView*>(&view);
        list && list->viewMode() == QListView::ListMode)
        fitList(*list);
    else if (auto* table = qobject_cast<QTableView*>(&view))
        fitColumns(view, *table->horizontalHeader());
    else if (auto* tree = qobject_cast<QTreeView*>(&view))
        fitColumns(view, *tree->header());
}

// Lines that arrive later (a list filled as the user types) refit once the event loop turns.
void watch(QAbstractItemView& view)
{
    if (view.property(kWatched).toBool())
        return;
    view.setProperty(kWatched, true);
    // A model cleared while its view is being destroyed still signals: the cast then fails.
    const QPointer<QObject> guard(&view);
    const auto schedule = [guard] {
        auto* target = qobject_cast<QAbstractItemView*>(guard.data());
        if (!target || target->property(kRefitPending).toBool())
            return;
        target->setProperty(kRefitPending, true);
        QTimer::singleShot(0, target, [guard] {
            if (auto* later = qobject_cast<QAbstractItemView*>(guard.data())) {
                later->setProperty(kRefitPending, false);
                fitView(*later);
            }
        });
    };
    QAbstractItemModel* model = view.model();
    QObject::connect(model, &QAbstractItemModel::rowsInserted, &view, schedule);
    QObject::connect(model, &QAbstractItemModel::modelReset, &view, schedule);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, &view, schedule);
    QObject::connect(model, &QAbstractItemModel::dataChanged, &view, schedule);
}

} // namespace

int titleBarWidth(const QString& title)
{
    // Window managers draw titles in bold more often than not: the wider guess.
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int button = metrics.height() + 12;
    // Close, maximise, minimise, the window's icon, and the bar's margins.
    return metrics.horizontalAdvance(title) + 4 * button + 24;
}

int listWidthCap(const QWidget& view)
{
    return std::min(view.fontMetrics().averageCharWidth() * kCapCharacters,
                    availableWidth(view) / 2);
}

void fitToTitle(QDialog& dialog)
{
    const int wanted = std::min(titleBarWidth(dialog.windowTitle()), availableWidth(dialog) - 16);
    if (isPlacedByHand(dialog)) {
        if (dialog.width() >= wanted)
            return;
        // The room goes to the first list, where longer lines can use it.
        const QList<QAbstractItemView*> views =
            dialog.findChildren<QAbstractItemView*>(Qt::FindDirectChildrenOnly);
        for (QAbstractItemView* view : views) {
            if (qobject_cast<QListView*>(view) && isDialogList(*view, dialog)) {
                widenPlaced(*view, wanted - dialog.width());
                return;
            }
        }
        growWindowWidth(dialog, wanted);
        return;
    }
    // Laid out: the size the dialog would open with, at least as wide as the title.
    const QSize base = dialog.testAttribute(Qt::WA_Resized) || dialog.isVisible()
                           ? dialog.size()
                           : dialog.sizeHint();
    if (base.width() >= wanted)
        return;
    if (dialog.maximumWidth() < wanted)
        dialog.setMaximumWidth(wanted);
    QLayout* layout = dialog.layout();
    const int height =
        layout->hasHeightForWidth() ? layout->totalHeightForWidth(wanted) : base.height();
    dialog.resize(wanted, std::max(height, dialog.minimumSizeHint().height()));
}

void fitToTitleAndContent(QDialog& dialog)
{
    const QList<QAbstractItemView*> views = dialog.findChildren<QAbstractItemView*>();
    for (QAbstractItemView* view : views) {
        if (!isDialogList(*view, dialog))
            continue;
        fitView(*view);
        watch(*view);
    }
    fitToTitle(dialog);
}

} // namespace lmx
