#include "document/FinalSetChange.h"

#include "document/CLumarexDoc.h"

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
        m_doc.SetModifiedFlag(true);
    }
}

void FinalSetChange::setField(int field, qsizetype record, const QString& value)
{
    m_doc.SetFieldValue(field, record, value);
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
    m_doc.finalSet().removeRecord(record);
}

void FinalSetChange::finish()
{
    m_finished = true;
    if (m_deferredAction)
        m_doc.armUndoPoint(*m_deferredAction);
    m_doc.finalSet().shareNullColumns();
    if (!m_doc.isFilterActive())
        m_doc.Reindex();
    if (m_markModified)
        m_doc.SetModifiedFlag(true);
    m_doc.requestRedrawAfterChange();
    m_doc.UpdateStatusText();
}

} // namespace lmx
