#pragma once

#include <QList>

namespace lmx {

class CLumarexDoc;
class CRecordTable;
struct FilterCondition;

// The positions of the records of set whose field meets the condition, in order; the
// condition's value is trimmed first for the number and date kinds.
QList<qsizetype> recordsPassing(const CRecordTable& set, FilterCondition& condition);

// Puts the document under its filter condition: the whole catalogue behind it, the records
// that pass in the final set.
void ApplyFilter(CLumarexDoc& doc);

// cmd::SetFilter: the filter dialog, then the filter over all records; true when a filter was set.
// The pane then makes record 0 current and scrolls to the top.
bool OnSetFilter(CLumarexDoc& doc);

// cmd::RemoveFilter: brings the full set back; true when it did.
bool OnRemoveFilter(CLumarexDoc& doc);

} // namespace lmx
