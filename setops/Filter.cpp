#include "setops/Filter.h"

#include "document/CLumarexDoc.h"
#include "document/FinalSetChange.h"
#include "platform/UserInterface.h"
#include "setops/FieldReadings.h"
#include "setops/FilterRequest.h"
#include "setops/FilterTest.h"
#include "setops/SetOpsSupport.h"

namespace lmx {

QList<qsizetype> recordsPassing(const CRecordTable& set, FilterCondition& condition)
{
    if (condition.field < 0 || condition.field >= kFieldCount)
        return {};
    if (condition.kind != static_cast<int>(FieldKind::Text))
        condition.value = condition.value.trimmed();
    const DateReader dates;
    const FilterTest test(condition, dates);
    const QStringList& values = set.column(condition.field);
    QList<qsizetype> passing;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (test.passes(values.at(i)))
            passing.append(i);
    }
    return passing;
}

void ApplyFilter(CLumarexDoc& doc)
{
    FinalSetChange change(doc, FinalSetChange::WithoutUndo{});
    change.keepUnmodified();
    change.enterFilter();
    const CRecordTable& full = doc.fullSet();
    CRecordTable& shown = change.set();
    for (qsizetype i : recordsPassing(full, doc.filterCondition()))
        shown.appendRecord(full, i);
}

bool OnSetFilter(CLumarexDoc& doc)
{
    IUserInterface& ui = doc.ui();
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
    WaitCursor wait(ui);
    ApplyFilter(doc);
    return true;
}

bool OnRemoveFilter(CLumarexDoc& doc)
{
    FinalSetChange change(doc, FinalSetChange::WithoutUndo{});
    change.keepUnmodified();
    return change.leaveFilter();
}

} // namespace lmx
