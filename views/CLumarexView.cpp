#include "views/CLumarexView.h"

#include "document/CLumarexDoc.h"
#include "document/CommandIds.h"
#include "document/EditingCommands.h"
#include "document/FinalSetChange.h"
#include "imaging/PictureMetadataReader.h"
#include "platform/FileNameBytes.h"
#include "platform/ShownText.h"
#include "platform/UserInterface.h"
#include "setops/Adding.h"
#include "setops/FileOperations.h"
#include "setops/FillFromMetadata.h"
#include "setops/Filter.h"
#include "setops/ImageBuffer.h"
#include "setops/SetInformation.h"
#include "setops/SortOrder.h"
#include "setops/WholeField.h"
#include "views/ViewServices.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include <array>

namespace lmx {

CLumarexView::CLumarexView(CLumarexDoc& doc, ViewServices& services, QWidget* parent)
    : CPaneView(doc, services, Side::Final, parent)
{
    setAccessibleName(QStringLiteral("Итоговый набор"));
}

// The numbers are fixed vertical positions: lines of one paragraph lie 17 apart, and a new
// paragraph starts 23 below the last line.
QList<CPaneView::TextLine> CLumarexView::finalEmptyLines()
{
    return {
        {50, QStringLiteral("ИТОГОВЫЙ НАБОР.")},
        {75, QStringLiteral("Служит для привязки информации пользователя")},
        {92, QStringLiteral("к выбранным изображениям. Информация")},
        {109, QStringLiteral("сохраняется на диске (в файле с расширением .lmx)")},
        {126, QStringLiteral("и выводится на печать вместе с изображениями.")},
        {149, QStringLiteral("Формируется изображениями из предварительного")},
        {166, QStringLiteral("набора.")},
        {189, QStringLiteral("Работа с набором осуществляется при помощи")},
        {206, QStringLiteral("контекстного меню; команды набора (печать,")},
        {223, QStringLiteral("изменение данных и др.) доступны, когда")},
        {240, QStringLiteral("итоговый набор находится в фокусе (выделен")},
        {257, QStringLiteral("щелчком мыши).")},
    };
}

void CLumarexView::OnEditSelected()
{
    // The index goes straight to the edit operation, so it is clamped to the set first.
    clampCurrent();
    // The pane stays in its modal operation while the dialog is open, also when the command
    // is abandoned on the way.
    struct ModalScope
    {
        CLumarexView& view;
        // Enter and double click come through requestModal, which has already set the state.
        // Restoring the earlier value instead of false leaves it to requestModal to end it.
        bool before;
        explicit ModalScope(CLumarexView& v) : view(v), before(v.isModalOperation())
        {
            view.setModalOperation(true);
        }
        ~ModalScope() { view.setModalOperation(before); }
    } modal{*this};
    // The lmx:: prefix is needed here and in the methods below: the member of the same name hides
    // the free function, and without it the name would mean the method itself.
    if (lmx::OnEditSelected(document(), currentIndex()))
        viewport()->update();
}

void CLumarexView::OnEditAll()
{
    if (lmx::OnEditAll(document()))
        viewport()->update();
}

std::span<const CommandEntry<CLumarexView>> CLumarexView::commandTable()
{
    using E = CommandEntry<CLumarexView>;
    // Every one of them answers an empty set with a message: always enabled.
    static constexpr std::array table{
        E{cmd::CopyFieldData, [](CLumarexView& v, int) { CopyFieldData(v.document()); }, nullptr,
          "CLumarexView::OnCopyFieldData"},
        E{cmd::DeleteFieldData, [](CLumarexView& v, int) { DeleteFieldData(v.document()); },
          nullptr, "CLumarexView::OnDeleteFieldData"},
        E{cmd::FillField, [](CLumarexView& v, int) { FillField(v.document()); }, nullptr,
          "CLumarexView::OnFillField"},
        E{cmd::FillFromMetadata,
          [](CLumarexView& v, int) {
              FillFieldFromMetadata(v.document(),
                                    [](const QString& path) { return readPictureMetadata(path); });
          },
          nullptr, "CLumarexView::OnFillFromMetadata"},
        E{cmd::Sort, [](CLumarexView& v, int) { OnSort(v.document()); }, nullptr,
          "CLumarexView::OnSort"},
        E{cmd::SetFilter, [](CLumarexView& v, int) { v.OnSetFilter(); }, nullptr,
          "CLumarexView::OnSetFilter"},
        E{cmd::RemoveFilter, [](CLumarexView& v, int) { v.OnRemoveFilter(); }, nullptr,
          "CLumarexView::OnRemoveFilter"},
        E{cmd::CopyToBuffer, [](CLumarexView& v, int) { CopyToBuffer(v.document()); }, nullptr,
          "CLumarexView::OnCopyToBuffer"},
        E{cmd::PasteFromBuffer, [](CLumarexView& v, int) { PasteFromBuffer(v.document()); },
          nullptr, "CLumarexView::OnPasteFromBuffer"},
        E{cmd::DeleteSelected, [](CLumarexView& v, int) { v.OnDeleteSelected(); }, nullptr,
          "CLumarexView::OnDeleteSelected"},
        E{cmd::DeleteAll, [](CLumarexView& v, int) { v.OnDeleteAll(); }, nullptr,
          "CLumarexView::OnDeleteAll"},
        E{cmd::OpenFinalExternally, [](CLumarexView& v, int) { v.openCurrentExternally(); },
          nullptr, "CLumarexView::OnOpenExternally"},
        E{cmd::RenameFinalFile, [](CLumarexView& v, int) { v.renameCurrentFile(); }, nullptr,
          "CLumarexView::OnRenameFile"},
        E{cmd::CopyFilesToDirectory,
          [](CLumarexView& v, int) { CopyFilesToDirectory(v.document()); }, nullptr,
          "CLumarexView::OnCopyFilesToDirectory"},
        E{cmd::FinalInfo, [](CLumarexView& v, int) { ShowFinalInformation(v.document()); }, nullptr,
          "CLumarexView::OnSetInfo"},
        E{cmd::EditSelected, [](CLumarexView& v, int) { v.OnEditSelected(); }, nullptr,
          "CLumarexView::OnEditSelected"},
        E{cmd::EditAll, [](CLumarexView& v, int) { v.OnEditAll(); }, nullptr,
          "CLumarexView::OnEditAll"},
        E{cmd::FindDuplicates, [](CLumarexView& v, int) { v.OnFindDuplicates(); },
          [](const CLumarexView& v) { return v.canFindDuplicates(); },
          "CPaneView::OnFindDuplicates"},
    };
    return table;
}

std::optional<BoundCommand> CLumarexView::command(int command)
{
    return bindCommand(commandTable(), *this, command);
}

void CLumarexView::OnSetFilter()
{
    // A false result leaves the selection and the scroll position as they were; the same holds for
    // removing the filter.
    if (lmx::OnSetFilter(document()))
        resetSelection();
}

void CLumarexView::OnRemoveFilter()
{
    if (lmx::OnRemoveFilter(document()))
        resetSelection();
}

QList<CPaneView::TextLine> CLumarexView::recordLines(qsizetype index, int top) const
{
    const SetSettings& s = document().settings();
    const CRecordTable& set = document().finalSet();
    QList<TextLine> lines;
    // Past the pane's extent nothing can show: a text of any length costs no more than a line.
    const qsizetype shown = charactersThatCanShow(pane::kFinalExtent - pane::textStartX(geometry()),
                                                  QFontMetricsF(textFont()).height());
    int y = top;
    for (int f = 0; f < kFieldCount; ++f) {
        if (s.get(viewField(f)) == 0)
            continue;
        QStringView value = set.field(f, index);
        QString decoded; // what a path not in UTF-8 shows, alive while value looks at it
        if (f == FieldName) {
            value = pane::shownName(value, s.get(IntSetting::giView11) != 0);
        } else if (f == FieldImageFile && carriesRawBytes(value)) {
            decoded = displayedFileName(value);
            value = decoded;
        }
        const QString prefix =
            s.showFieldName(f) ? firstCharacters(s.fieldName(f), u":  ", shown) : QString();
        lines.append({y, firstCharacters(prefix, value, shown)});
        y += s.get(IntSetting::giView9);
    }
    return lines;
}

QStringList CLumarexView::recordTexts(qsizetype index) const
{
    const SetSettings& s = document().settings();
    const CRecordTable& set = document().finalSet();
    if (index < 0 || index >= set.recordCount())
        return {};
    QStringList texts{
        pane::shownName(set.field(FieldName, index), s.get(IntSetting::giView11) != 0).toString()};
    for (int f = 0; f < kFieldCount; ++f) {
        if (f == FieldName || s.get(viewField(f)) == 0 || set.field(f, index).isEmpty())
            continue;
        texts.append(s.fieldName(f) + QStringLiteral(": ") + set.field(f, index));
    }
    return texts;
}

QColor CLumarexView::rowTextColour() const
{
    return document().isManualSortMode() ? manualSortColour() : normalColour();
}

void CLumarexView::drawRowTexts(QPainter& painter, const Row& row)
{
    painter.setPen(rowTextColour());
    // drawText places text by its baseline while the lines hold their top edge, so the ascent is
    // added: a line at 40 with ascent 12 is drawn at 52.
    const int ascent = QFontMetrics(textFont()).ascent();
    const int x = pane::textStartX(geometry());
    const auto lines = recordLines(row.index, row.top);
    for (const TextLine& line : lines)
        painter.drawText(QPoint(x, line.y + ascent), line.text);
}

void CLumarexView::OnDeleteSelected()
{
    CLumarexDoc& doc = document();
    if (doc.finalSet().isEmpty()) {
        doc.ui().notify(QStringLiteral("Набор изображений пуст!"));
        return;
    }
    clampCurrent();
    {
        // The inner block makes the destructor of `change` run only after the selection below has
        // been corrected.
        FinalSetChange change(doc, QStringLiteral("удаление изображения"));
        change.removeRecord(m_current);
        const qsizetype n = doc.finalSet().recordCount();
        // Removing from the middle keeps the index, so the following record becomes current.
        // Removing the last of five leaves n = 4 and moves 4 to 3; removing the only record gives
        // max(-1, 0) = 0.
        if (m_current >= n)
            m_current = std::max<qsizetype>(n - 1, 0);
        m_previous = m_current;
    }
}

void CLumarexView::OnDeleteAll()
{
    CLumarexDoc& doc = document();
    if (doc.finalSet().isEmpty()) {
        doc.ui().notify(QStringLiteral("Набор изображений пуст!"));
        return;
    }
    if (doc.ui().ask(QStringLiteral("Очистить набор изображений?"), Buttons::YesNo,
                     MessageIcon::Question) != Answer::Yes)
        return;
    {
        WaitCursor wait(doc.ui());
        FinalSetChange change(doc, QStringLiteral("очистку итогового набора"));
        change.removeAllRecords();
        m_current = 0;
        m_previous = 0;
        change.finish();
    }
}

// With a direct connection Q_EMIT returns only after the connected slots have run, so the modal
// state lasts for the whole command.
void CLumarexView::requestModal(int command)
{
    setModalOperation(true);
    Q_EMIT commandRequested(command);
    setModalOperation(false);
}

// Returns true when the key has been dealt with; false leaves it to the caller.
bool CLumarexView::handleKeyPress(QKeyEvent* event)
{
    if (document().isManualSortMode()) {
        manualSortKey(event->key());
        return true; // every other key does nothing in this mode
    }
    switch (event->key()) {
    case Qt::Key_Return:
    // Key_Enter is the one on the numeric keypad.
    case Qt::Key_Enter:
        requestModal(cmd::EditSelected);
        return true;
    case Qt::Key_Space:
        Q_EMIT commandRequested(cmd::OpenFinalExternally);
        return true;
    case Qt::Key_Delete:
        OnDeleteSelected();
        return true;
    default:
        return false;
    }
}

// Moves the current record within the set and keeps it selected and in view. Keys that are not
// navigation keys are ignored.
void CLumarexView::manualSortKey(int qtKey)
{
    const auto key = navKey(qtKey);
    if (!key)
        return;
    CLumarexDoc& doc = document();
    const qsizetype n = doc.finalSet().recordCount();
    const auto moved = OnManualSortKey(doc, m_current, qtKey);
    // No result means nothing was moved, and a set of fewer than two records has no order to
    // change.
    if (!moved || n < 2)
        return;
    // The selection follows the record to its new index.
    m_current = *moved;
    m_previous = m_current;
    updateLayout();
    if (*key == pane::NavKey::Home) {
        scrollToTop();
        viewport()->update();
    } else if (*key == pane::NavKey::End) {
        scrollToRecord(n - 1);
    } else {
        scrollToRecord(m_current);
    }
}

void CLumarexView::handleNavigationRelease()
{
    if (document().isManualSortMode()) {
        repaintPane();
    } else {
        runPreviewTrigger();
    }
}

void CLumarexView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        selectAt(event->position().toPoint());
    // Accepted for every button, so the event does not go on to the parent widget.
    event->accept();
}

void CLumarexView::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    // Qt sends an ordinary press before the double click, so mousePressEvent has already selected
    // the record under the pointer.
    if (event->button() == Qt::LeftButton)
        requestModal(cmd::EditSelected);
}

void CLumarexView::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() == Qt::LeftButton)
        dropDrag();
}

void CLumarexView::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    // An exact comparison: holding a second button along with the left one brings back the normal
    // cursor.
    if (event->buttons() == Qt::LeftButton && services().drag.inProgress)
        viewport()->setCursor(Qt::DragCopyCursor);
    else
        viewport()->unsetCursor();
}

void CLumarexView::dropDrag()
{
    DragState& drag = services().drag;
    if (!drag.inProgress)
        return;
    drag.inProgress = false;
    viewport()->unsetCursor();
    CLumarexDoc& doc = document();
    if (doc.isAddingInProgress() || !drag.record->inUse())
        return;
    if (AddDroppedImage(doc, *drag.record))
        repaintPane();
}

} // namespace lmx
