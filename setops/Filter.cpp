/*
 * Narrows the final set to the records that meet a condition and brings the others back on
 * request. While a filter is on, the full set holds all records and the final set those that
 * passed, in the same order. A new filter over an active one therefore needs PrepareNewFilter()
 * before ApplyFilter(), which overwrites the full set.
 */
#include "setops/Filter.h"

#include "document/CLumarexDoc.h"
#include "platform/UserInterface.h"
#include "setops/FieldReadings.h"
#include "setops/FilterRequest.h"
#include "setops/FilterTest.h"
#include "setops/SetOpsSupport.h"

namespace lmx {

void PassesFilter(CLumarexDoc& doc, const FilterTest& test, const QString& text, qsizetype index)
{
    if (test.passes(text))
        doc.finalSet().appendRecord(doc.fullSet(), index);
}

void ApplyFilter(CLumarexDoc& doc)
{
    doc.fullSet().copyFrom(doc.finalSet());
    doc.finalSet().clear();
    FilterCondition& condition = doc.filterCondition();
    if (condition.field < 0 || condition.field >= kFieldCount)
        return;
    // A value of blanks alone becomes empty here, and the number and date tests then pass no
    // record.
    if (condition.kind != static_cast<int>(FieldKind::Text))
        condition.value = condition.value.trimmed();
    // Declared before the test, which keeps a reference to it.
    const DateReader dates;
    const FilterTest test(condition, dates);
    const CRecordTable& full = doc.fullSet();
    const QStringList& values = full.column(condition.field);
    for (qsizetype i = 0; i < values.size(); ++i)
        PassesFilter(doc, test, values.at(i), i);
}

bool OnSetFilter(CLumarexDoc& doc)
{
    IUserInterface& ui = doc.ui();
    // An active filter may have left no records shown; a new one can still be set then.
    if (doc.finalSet().isEmpty() && !doc.isFilterActive()) {
        ui.notify(QStringLiteral("Нет изображений для фильтрации!"));
        return false;
    }
    FilterRequest request;
    request.fieldNames = setops_detail::fieldNames(doc);
    request.condition = doc.filterCondition();
    if (!ui.runDialog(request))
        return false;
    doc.filterCondition() = request.condition;
    {
        WaitCursor wait(ui);
        doc.PrepareNewFilter();
        ApplyFilter(doc);
        doc.setFilterActive(true);
    }
    doc.UpdateStatusText();
    doc.requestRedrawAfterChange();
    return true;
}

bool RemoveFilter(CLumarexDoc& doc)
{
    return doc.LeaveFilter();
}

bool OnRemoveFilter(CLumarexDoc& doc)
{
    const bool removed = RemoveFilter(doc);
    doc.UpdateStatusText();
    doc.requestRedrawAfterChange();
    return removed;
}

} // namespace lmx
