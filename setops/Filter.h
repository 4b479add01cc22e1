#pragma once

#include <QString>

namespace lmx {

class CLumarexDoc;
class FilterTest;

// Appends record index of the full set to the final set when text meets the condition.
void PassesFilter(CLumarexDoc& doc, const FilterTest& test, const QString& text, qsizetype index);

// Copies the final set into the full set and keeps in the final set the records that pass.
void ApplyFilter(CLumarexDoc& doc);

// cmd::SetFilter: the filter dialog, then the filter over all records; true when a filter was set.
// The pane then makes record 0 current and scrolls to the top.
bool OnSetFilter(CLumarexDoc& doc);

// cmd::RemoveFilter: brings the full set back; true when it did.
bool RemoveFilter(CLumarexDoc& doc);
// cmd::RemoveFilter with the status text and the redraw.
bool OnRemoveFilter(CLumarexDoc& doc);

} // namespace lmx
