#include "document/CLumarexDoc.h"

#include "document/FinalSetChange.h"

#include "document/ProgramContext.h"
#include "platform/BackgroundRelease.h"
#include "platform/FileNameBytes.h"
#include "platform/ProfileStore.h"
#include "platform/UserInterface.h"

#include <QFileInfo>

#include <algorithm>

namespace lmx {

// The context and the interface are held by reference and must outlive the document. Its settings
// start as a copy of the program's defaults.
CLumarexDoc::CLumarexDoc(ProgramContext& context, IUserInterface& ui)
    : m_context(context), m_ui(ui), m_settings(context.defaults.initialSettings())
{}

CLumarexDoc::~CLumarexDoc()
{
    // Hundreds of thousands of strings of a large set: the window closing it does not wait
    // for them.
    std::array<CRecordTable, 5> sets{std::move(m_preliminarySet), std::move(m_finalSet),
                                     std::move(m_undoA), std::move(m_fullSet), std::move(m_undoB)};
    const bool empty = std::all_of(sets.begin(), sets.end(),
                                   [](const CRecordTable& set) { return set.isEmpty(); });
    if (!empty)
        BackgroundRelease::release(std::move(sets));
}

void CLumarexDoc::setPathName(const QString& path)
{
    m_pathName = path;
    m_title = displayedFileName(QFileInfo(path).fileName());
}

void CLumarexDoc::Reindex()
{
    // Under a filter the keys point into the full set; numbering the visible records 0, 1, 2 would
    // link them to the wrong ones.
    if (m_finalSet.isEmpty() || m_filterActive)
        return;
    const qsizetype count = m_finalSet.recordCount();
    QStringList& keys = m_finalSet.column(kIndexKeyColumn);
    if (keys.size() != count) {
        m_ui.notify(QStringLiteral("Ошибка при индексации!"));
        return;
    }
    // Every record gets its own key, however large the set: a record left unkeyed would be
    // matched with another one by the write-back under a filter.
    for (qsizetype i = 0; i < count; ++i)
        keys[i] = QString::number(i);
}

void CLumarexDoc::WriteBackRecord(qsizetype record)
{
    const QString key = m_finalSet.indexKey(record);
    // Looked up by key because positions differ: the record at position 0 under the filter may
    // have key 7. A key that is not found leaves the full set alone.
    const qsizetype target = m_fullSet.findIndexKey(key);
    if (target < 0)
        return;
    // Equal values stay untouched, so a bulk edit under a filter copies only the changed
    // column of the full set instead of all thirteen.
    for (int f = 0; f < kFieldCount; ++f) {
        const QString& value = m_finalSet.field(f, record);
        if (std::as_const(m_fullSet).field(f, target) != value)
            m_fullSet.setField(f, target, value);
    }
}

void CLumarexDoc::RemoveFromFullSet(qsizetype record)
{
    const QString key = m_finalSet.indexKey(record);
    const qsizetype target = m_fullSet.findIndexKey(key);
    if (target >= 0)
        m_fullSet.removeRecord(target);
}

QString CLumarexDoc::statusText() const
{
    const QString format =
        m_filterActive
            ? QStringLiteral("Изображений в итоговом наборе:  %1    (фильтр УСТАНОВЛЕН)")
            : QStringLiteral("Изображений в итоговом наборе:  %1    (фильтр НЕ установлен)");
    return format.arg(m_finalSet.recordCount());
}

void CLumarexDoc::UpdateStatusText()
{
    m_ui.setStatusText(statusText());
}

void CLumarexDoc::requestRedrawAfterChange()
{
    m_ui.requestRedraw(m_preliminarySet.isEmpty() ? Redraw::AllViews : Redraw::FinalPane);
}

void CLumarexDoc::RecordUndoPoint(const QString& actionName)
{
    takeUndoSnapshots();
    armUndoPoint(actionName);
}

void CLumarexDoc::takeUndoSnapshots()
{
    // The old point ends before its snapshots are overwritten, so a half-replaced pair can never
    // be offered for undo. armUndoPoint() makes the new one available.
    m_undoAvailable = false;
    m_undoA.copyFrom(m_finalSet);
    // Without a filter the final set is the whole catalogue, and snapshot A alone is enough.
    if (m_filterActive)
        m_undoB.copyFrom(m_fullSet);
}

void CLumarexDoc::armUndoPoint(const QString& actionName)
{
    m_undoPrompt = QStringLiteral("Отменить ") + actionName + u'?';
    m_undoAvailable = true;
}

void CLumarexDoc::PrepareNewFilter()
{
    m_undoAvailable = false;
    // Reindex() does nothing under a filter, so it is called only without one. The keys must be in
    // place before the final set is filtered, as they are the only link back.
    if (!m_filterActive)
        Reindex();
    LeaveFilter();
}

bool CLumarexDoc::LeaveFilter()
{
    if (!m_filterActive)
        return false;
    // Cleared before the check for an empty full set, so the filter is off even when false is
    // returned.
    m_filterActive = false;
    if (m_fullSet.isEmpty())
        return false;
    m_finalSet.copyFrom(m_fullSet);
    m_fullSet.clear();
    // Snapshot A held the filtered records. The final set is the whole catalogue again, so its
    // undo snapshot must be the full one too.
    m_undoA.copyFrom(m_undoB);
    return true;
}

void CLumarexDoc::OnUndoLastAction()
{
    if (!m_undoAvailable)
        return;
    if (m_ui.ask(m_undoPrompt, Buttons::YesNo, MessageIcon::Question) != Answer::Yes)
        return;
    FinalSetChange change(*this, FinalSetChange::WithoutUndo{});
    change.set().copyFrom(m_undoA);
    if (m_filterActive)
        m_fullSet.copyFrom(m_undoB);
    m_undoAvailable = false;
}

void CLumarexDoc::OnManualSortOn()
{
    m_manualSortMode = true;
    m_ui.requestRedraw(Redraw::FinalPane);
}

void CLumarexDoc::OnManualSortOff()
{
    m_manualSortMode = false;
    m_ui.requestRedraw(Redraw::FinalPane);
}

void CLumarexDoc::OnSaveDefaults()
{
    const QString question =
        QStringLiteral("Изменить настройки набора, используемые по умолчанию?\n"
                       "Эти изменения будут отражены во всех новых наборах.");
    if (m_ui.ask(question, Buttons::YesNo, MessageIcon::Question) != Answer::Yes)
        return;
    m_context.defaults.saveFrom(m_settings, m_context.store);
}

} // namespace lmx
