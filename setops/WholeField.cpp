/*
 * Copies, clears or fills one field across all records of the final set. The three commands share
 * one course: refuse an empty set, run a dialog preset with the last choice, check the answer,
 * remember it, then write through setEveryRecord. The remembered choices live in the document and
 * change only once an answer has passed its checks.
 */
#include "setops/WholeField.h"

#include "document/CLumarexDoc.h"
#include "document/FinalSetChange.h"
#include "platform/UserInterface.h"
#include "setops/CopyDataRequest.h"
#include "setops/DelDataRequest.h"
#include "setops/PasteDataRequest.h"
#include "setops/SetOpsSupport.h"

#include <functional>

namespace lmx {
namespace {

// True means refused: the message has been shown and the caller must stop.
bool refuseEmptySet(CLumarexDoc& doc)
{
    if (!doc.finalSet().isEmpty())
        return false;
    doc.ui().notify(setops_detail::emptySetText());
    return true;
}

// Writes all records within one FinalSetChange, so the whole field is a single change under
// actionName. The value function is called once per record, just before that record is written.
void setEveryRecord(CLumarexDoc& doc, const QString& actionName, int field,
                    const std::function<QString(qsizetype)>& value)
{
    WaitCursor wait(doc.ui());
    FinalSetChange change(doc, actionName);
    for (qsizetype i = 0; i < doc.finalSet().recordCount(); ++i)
        change.setField(field, i, value(i));
    change.finish();
}

bool isField(int field)
{
    return field >= 0 && field < kFieldCount;
}

} // namespace

bool CopyFieldData(CLumarexDoc& doc)
{
    if (refuseEmptySet(doc))
        return false;
    WholeFieldChoice& choice = doc.wholeFieldChoice();
    CopyDataRequest request;
    request.fieldNames = setops_detail::fieldNames(doc);
    request.source = choice.copySource;
    request.target = choice.copyDestination;
    if (!doc.ui().runDialog(request))
        return false;
    // The dialog's answer is not assumed to be a field index; a negative one, for instance, ends
    // the command without a message.
    if (!isField(request.source) || !isField(request.target))
        return false;
    if (request.source == request.target) {
        doc.ui().notify(QStringLiteral("Нужно задать два разных поля!"));
        return false;
    }
    choice.copySource = request.source;
    choice.copyDestination = request.target;
    // Refers to the live set, not a copy. Reading while writing works because source and target
    // are different fields, as checked above.
    const CRecordTable& set = doc.finalSet();
    setEveryRecord(doc, QStringLiteral("копирование данных"), request.target,
                   [&](qsizetype i) { return set.field(request.source, i); });
    return true;
}

bool DeleteFieldData(CLumarexDoc& doc)
{
    if (refuseEmptySet(doc))
        return false;
    WholeFieldChoice& choice = doc.wholeFieldChoice();
    DelDataRequest request;
    // The list holds only the user fields, so the dialog's index counts from FieldUser1: index 2
    // means FieldUser1 + 2. The range check and the write below use the same offset.
    for (int f = FieldUser1; f <= FieldUser10; ++f)
        request.userFieldNames.append(doc.settings().fieldName(f));
    request.field = choice.clearField;
    if (!doc.ui().runDialog(request))
        return false;
    if (request.field < 0 || request.field > FieldUser10 - FieldUser1)
        return false;
    choice.clearField = request.field;
    // Clearing writes an empty string into each record; the records themselves stay.
    setEveryRecord(doc, QStringLiteral("удаление данных"), FieldUser1 + request.field,
                   [](qsizetype) { return QString(); });
    return true;
}

bool FillField(CLumarexDoc& doc)
{
    if (refuseEmptySet(doc))
        return false;
    WholeFieldChoice& choice = doc.wholeFieldChoice();
    PasteDataRequest request;
    request.fieldNames = setops_detail::fieldNames(doc);
    request.field = choice.fillField;
    request.value = choice.fillValue;
    if (!doc.ui().runDialog(request))
        return false;
    if (!isField(request.field))
        return false;
    // An empty value is refused here, so filling cannot be used to clear a field.
    if (request.value.isEmpty()) {
        doc.ui().notify(QStringLiteral("Не задано значение!"));
        return false;
    }
    choice.fillField = request.field;
    choice.fillValue = request.value;
    // The lambda holds request by reference, which is fine because setEveryRecord finishes before
    // this function returns.
    setEveryRecord(doc, QStringLiteral("заполнение записей"), request.field,
                   [&](qsizetype) { return request.value; });
    return true;
}

} // namespace lmx
