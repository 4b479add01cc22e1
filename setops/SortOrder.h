#pragma once

#include "document/CLumarexDoc.h"

#include <QList>
#include <QStringList>

#include <optional>

namespace lmx {

class DateReader;

// True when a goes strictly before b under the sort settings (the comparison the documented
// insertion sort uses). A date that does not read never precedes nor follows anything.
bool SortPrecedes(const SortChoice& choice, const QString& a, const QString& b,
                  const DateReader& dates);

// The positions of keys in the order the stable insertion sort by SortPrecedes gives,
// computed in O(n log n) with each key read once.
QList<qsizetype> sortPermutation(const QStringList& keys, const SortChoice& choice,
                                 const DateReader& dates);

// Rebuilds set in the order of the sort settings.
void SortRecords(CRecordTable& set, const SortChoice& choice);

// cmd::Sort: the sort dialog and the sort; true when the set was sorted.
bool OnSort(CLumarexDoc& doc);

// Manual sort mode: moves record a by offset (0: to the first position, 100: to the last) and
// returns its new index, as one change of the final set with its undo point.
qsizetype MoveRecord(CLumarexDoc& doc, qsizetype a, int offset);

// The offset a key (Qt::Key) moves the current record by in manual sort mode, if any.
std::optional<int> manualSortOffset(int qtKey);

// A key press in the final pane while manual sort mode is on. Returns the new current index,
// or nullopt when the key is not one of the mode's keys (default handling). With fewer than 2
// records it shows the message and returns current.
std::optional<qsizetype> OnManualSortKey(CLumarexDoc& doc, qsizetype current, int qtKey);

} // namespace lmx
