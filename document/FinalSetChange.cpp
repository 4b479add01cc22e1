#include "document/FinalSetChange.h"

#include "document/CLumarexDoc.h"

#include <QSet>

namespace lmx {

FinalSetChange::FinalSetChange(CLumarexDoc& doc, const QString& actionName) : m_doc(doc)
{
    m_doc.RecordUndoPoint(actionName);
}

FinalSetChange::FinalSetChange(CLumarexDoc& doc, DeferredUndo deferred)
    : m_doc(doc), m_deferredAction(std::move(deferred.actionName))
{
    m_doc.takeUndoSnapshots();
}

FinalSetChange::FinalSetChange(CLumarexDoc& doc, WithoutUndo) : m_doc(doc) {}

FinalSetChange::~FinalSetChange()
{
    if (m_finished)
        return;
    // A command that unwinds may have changed records already: keep them marked and shown,
    // but offer no undo it did not reach.
    if (std::uncaught_exceptions() > m_exceptionsAtStart)
        m_deferredAction.reset();
    try {
        finish();
    } catch (...) {
        // An exception leaving a destructor would end the program. The set is still marked
        // modified here, even after keepUnmodified().
        m_doc.SetModifiedFlag(true);
    }
}

CRecordTable& FinalSetChange::set()
{
    return m_doc.m_finalSet;
}

void FinalSetChange::setField(int field, qsizetype record, const QString& value)
{
    m_doc.m_finalSet.setField(field, record, value);
    recordEdited(record);
}

void FinalSetChange::recordEdited(qsizetype record)
{
    if (m_doc.isFilterActive())
        m_doc.WriteBackRecord(record);
}

void FinalSetChange::removeRecord(qsizetype record)
{
    if (m_doc.isFilterActive())
        m_doc.RemoveFromFullSet(record);
    m_doc.m_finalSet.removeRecord(record);
}

void FinalSetChange::removeAllRecords()
{
    if (m_doc.isFilterActive()) {
        // One pass over the full set instead of one lookup and removal per record.
        const CRecordTable& shown = m_doc.m_finalSet;
        QSet<QString> keys;
        for (qsizetype i = 0; i < shown.recordCount(); ++i)
            keys.insert(shown.indexKey(i));
        const CRecordTable& full = m_doc.m_fullSet;
        CRecordTable kept;
        for (qsizetype i = 0; i < full.recordCount(); ++i) {
            if (!keys.contains(full.indexKey(i)))
                kept.appendRecord(full, i);
        }
        m_doc.m_fullSet = std::move(kept);
    }
    m_doc.m_finalSet.clear();
}

void FinalSetChange::enterFilter()
{
    // No undo point reaches back across a new filter, a deferred one included.
    m_deferredAction.reset();
    m_doc.PrepareNewFilter();
    m_doc.m_fullSet = std::move(m_doc.m_finalSet);
    m_doc.m_finalSet.clear();
    m_doc.m_filterActive = true;
}

bool FinalSetChange::leaveFilter()
{
    return m_doc.LeaveFilter();
}

void FinalSetChange::finish()
{
    m_finished = true;
    if (m_deferredAction)
        m_doc.armUndoPoint(*m_deferredAction);
    m_doc.m_finalSet.shareNullColumns();
    if (!m_doc.isFilterActive())
        m_doc.Reindex();
    if (m_markModified)
        m_doc.SetModifiedFlag(true);
    m_doc.requestRedrawAfterChange();
    m_doc.UpdateStatusText();
}

} // namespace lmx
