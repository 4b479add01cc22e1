#include "views/CPredvView.h"

#include "document/CLumarexDoc.h"
#include "document/CommandIds.h"
#include "imaging/XmpSidecarFiles.h"
#include "platform/FileByPath.h"
#include "platform/ImagePath.h"
#include "setops/Adding.h"
#include "setops/Reform.h"
#include "setops/Scan.h"
#include "setops/SetInformation.h"
#include "views/CLumarexView.h"
#include "views/ViewServices.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>

#include <array>

namespace lmx {

namespace {

// The final pane under a global position, of any window.
CLumarexView* finalPaneAt(const QPoint& globalPos)
{
    // widgetAt returns the innermost widget, often a viewport or a child of it, so the search
    // climbs through the parents. It ends with null when no final pane encloses the point.
    for (QWidget* w = QApplication::widgetAt(globalPos); w; w = w->parentWidget()) {
        if (auto* view = qobject_cast<CLumarexView*>(w))
            return view;
    }
    return nullptr;
}

// The ending of the name decides before the decoder's figure: a .gif shows 8 and an .ico shows 4
// even if the picture was decoded at 32 bits.
int shownDepth(const QString& name, int depth)
{
    const QString ending = name.right(4).toLower();
    if (ending == u".gif")
        return 8;
    if (ending == u".ico")
        return 4;
    return depth;
}

} // namespace

CPredvView::CPredvView(CLumarexDoc& doc, ViewServices& services, QWidget* parent)
    : CPaneView(doc, services, Side::Preliminary, parent)
{
    setAccessibleName(QStringLiteral("Предварительный набор"));
}

QList<CPaneView::TextLine> CPredvView::preliminaryEmptyLines()
{
    // Each number is the top of a line. Lines of one paragraph are 17 apart and a new paragraph
    // begins 21 below the last line, as from 75 to 92 and then 113.
    return {
        {50, QStringLiteral("ПРЕДВАРИТЕЛЬНЫЙ НАБОР.")},
        {75, QStringLiteral("Служит для просмотра изображений и передачи")},
        {92, QStringLiteral("выбранных из них (или всех) в итоговый набор.")},
        {113, QStringLiteral("Формируется изображениями из любой директории")},
        {130, QStringLiteral("с помощью поля \"(Директория с изображениями)\".")},
        {151, QStringLiteral("Не сохраняется на диске и не выводится на")},
        {168, QStringLiteral("печать.")},
        {189, QStringLiteral("Изображения из этого набора добавляются в")},
        {206, QStringLiteral("итоговый набор при помощи мыши или")},
        {223, QStringLiteral("контекстного меню.")},
        {244, QStringLiteral("Доступ к контекстному меню осуществляется")},
        {261, QStringLiteral("при помощи правой клавиши мыши.")},
    };
}

std::span<const CommandEntry<CPredvView>> CPredvView::commandTable()
{
    using E = CommandEntry<CPredvView>;
    // Adding answers an empty set with a message: always enabled.
    static constexpr std::array table{
        E{cmd::ReformFromDirectory, [](CPredvView& v, int) { v.OnReformFromDirectory(); }, nullptr,
          "CPredvView::OnReformFromDirectory"},
        E{cmd::AddSelected, [](CPredvView& v, int) { v.OnAddSelected(); }, nullptr,
          "CPredvView::OnAddSelected"},
        E{cmd::AddAll, [](CPredvView& v, int) { v.OnAddAll(); }, nullptr, "CPredvView::OnAddAll"},
        E{cmd::ClearPreliminary, [](CPredvView& v, int) { v.OnClearPreliminary(); }, nullptr,
          "CPredvView::OnClearPreliminary"},
        E{cmd::OpenPreliminaryExternally, [](CPredvView& v, int) { v.openCurrentExternally(); },
          nullptr, "CPredvView::OnOpenExternally"},
        E{cmd::RenamePreliminaryFile, [](CPredvView& v, int) { v.renameCurrentFile(); }, nullptr,
          "CPredvView::OnRenameFile"},
        E{cmd::PreliminaryInfo,
          [](CPredvView& v, int) { ShowPreliminaryInformation(v.document()); }, nullptr,
          "CPredvView::OnSetInfo"},
        E{cmd::FindDuplicates, [](CPredvView& v, int) { v.OnFindDuplicates(); },
          [](const CPredvView& v) { return v.canFindDuplicates(); }, "CPaneView::OnFindDuplicates"},
    };
    return table;
}

std::optional<BoundCommand> CPredvView::command(int command)
{
    return bindCommand(commandTable(), *this, command);
}

void CPredvView::OnAddAll()
{
    // Only the program's own fields: a set rebuilt from its pictures, not other programs' words.
    lmx::OnAddAll(document(), xmpReader(XmpFieldMapping::none()));
}

void CPredvView::OnClearPreliminary()
{
    ClearPreliminary(document());
    // Done after the set is emptied, so that the repaint and the command states already reflect
    // the empty set.
    resetSelection();
    Q_EMIT preliminaryDirectoryChanged(this, false);
}

void CPredvView::OnReformFromDirectory()
{
    // When the set was not rebuilt, selection and scroll position stay as they are and nothing is
    // announced.
    if (!ReformFromDirectory(document()))
        return;
    resetSelection();
    Q_EMIT preliminaryDirectoryChanged(this, true);
}

void CPredvView::OnAddSelected()
{
    // This pane's own selection: the program-wide last clicked index may come from another
    // window's preliminary set.
    clampCurrent();
    lmx::OnAddSelected(document(), m_current);
}

QList<CPaneView::TextLine> CPredvView::entryLines(const QString& name, const QString& path,
                                                  const ThumbnailSource::Thumbnail& thumbnail,
                                                  int top, int textHeight, bool withExtension)
{
    const int f = textHeight;
    QList<TextLine> lines{{top, pane::shownName(name, withExtension).toString()}};
    const std::optional<FileStatus> info = fileStatus(path);
    if (!info)
        return lines;
    if (thumbnail.state == ThumbnailSource::State::Ready) {
        const QSize full = thumbnail.fullSize;
        lines.append({top + f + 5, QString::asprintf("%ix%ix%ib", full.width(), full.height(),
                                                     shownDepth(name, thumbnail.depth))});
    } else if (thumbnail.state == ThumbnailSource::State::Failed) {
        lines.append({top + f + 5, QStringLiteral("-")});
    }
    lines.append(
        {top + 2 * f + 5, QString::asprintf("%.2f KB", double(quint64(info->size)) / 1024.0)});
    lines.append({top + 3 * f + 5,
                  info->lastModified.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"))});
    return lines;
}

QStringList CPredvView::recordTexts(qsizetype index) const
{
    const CLumarexDoc& doc = document();
    const CRecordTable& set = doc.preliminarySet();
    if (index < 0 || index >= set.recordCount())
        return {};
    const QString path = resolveImagePath(set.field(FieldImageFile, index), doc.pathName());
    ThumbnailSource::Thumbnail thumbnail;
    thumbnail.state = ThumbnailSource::State::Failed;
    if (services().thumbnails)
        thumbnail = services().thumbnails->request(path, m_deviceSide);
    QStringList texts;
    const auto lines = entryLines(set.field(FieldName, index), path, thumbnail, 0, 0,
                                  doc.settings().get(IntSetting::giView11) != 0);
    for (const TextLine& line : lines)
        texts.append(line.text);
    return texts;
}

void CPredvView::drawRowTexts(QPainter& painter, const Row& row)
{
    const CLumarexDoc& doc = document();
    const pane::Geometry& g = geometry();
    // Texts start at the top of the drawn picture, or at the row top without one.
    const bool ready = row.thumbnail.state == ThumbnailSource::State::Ready;
    const int top = ready ? row.imageRect.top() : row.top;
    const auto lines =
        entryLines(doc.preliminarySet().field(FieldName, row.index), row.path, row.thumbnail, top,
                   g.textHeight, doc.settings().get(IntSetting::giView11) != 0);
    painter.setPen(normalColour());
    // paintRows has already set this same font on the painter, so the ascent measured here fits
    // what is drawn.
    const int ascent = QFontMetrics(textFont()).ascent();
    const int x = pane::textStartX(g);
    for (const TextLine& line : lines)
        painter.drawText(QPoint(x, line.y + ascent), line.text);
}

bool CPredvView::handleKeyPress(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        runPreviewTrigger();
        return true;
    case Qt::Key_Space:
        // Sent out as a command request, unlike Insert below, which calls its command directly.
        Q_EMIT commandRequested(cmd::OpenPreliminaryExternally);
        return true;
    case Qt::Key_Insert:
        OnAddSelected();
        return true;
    default:
        break;
    }
    if (navKey(event->key())) {
        navigate(*navKey(event->key()));
        // In an empty set navigate changes nothing, and the shared index, which may come from
        // another window, is left alone.
        if (!document().preliminarySet().isEmpty())
            services().lastClickedIndex = m_current;
        return true;
    }
    return false;
}

void CPredvView::handleNavigationRelease()
{
    // Runs on release and not on each step, so holding an arrow key down moves the selection
    // without starting a decode for every record passed.
    runPreviewTrigger();
}

void CPredvView::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    // A press beside the rows or below the last record starts no drag.
    if (!selectAt(event->position().toPoint()))
        return;
    services().lastClickedIndex = m_current;
    // No minimum distance is asked for, so a plain click is a drag too; it ends over this pane,
    // where no final pane is found and nothing is dropped.
    services().drag.inProgress = true;
    services().drag.record->start(document(), m_current);
}

void CPredvView::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    // The first press of the double click has already selected the record under the pointer, so
    // the current selection is the one to add.
    if (event->button() == Qt::LeftButton)
        OnAddSelected();
}

void CPredvView::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    // The left button must be the only one held; with a second button down the cursor stays as it
    // is.
    if (event->buttons() != Qt::LeftButton || !services().drag.inProgress)
        return;
    // The press grabbed the pointer: show what a release here would do.
    const bool overFinal = finalPaneAt(event->globalPosition().toPoint()) != nullptr;
    viewport()->setCursor(overFinal ? Qt::DragCopyCursor : Qt::ForbiddenCursor);
}

void CPredvView::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    // Restored before the flag is tested, so the drag cursor also goes away when Escape ended the
    // drag earlier.
    viewport()->unsetCursor();
    if (!services().drag.inProgress)
        return;
    // The release arrives here because of the pointer grab; over a final pane it is a drop.
    if (CLumarexView* target = finalPaneAt(event->globalPosition().toPoint()))
        target->dropDrag();
    // Comes after the drop, so the drag still counts as in progress while the target handles it.
    endDrag();
}

void CPredvView::endDrag()
{
    services().drag.inProgress = false;
}

} // namespace lmx
