#pragma once

#include <QString>

#include <exception>
#include <optional>

namespace lmx {

class CLumarexDoc;
class CRecordTable;

// The one protocol for changing the final set, and the only way to reach it writable.
// Construction records the undo point (or not, by the mode chosen); the end of the scope
// re-indexes (unfiltered), marks the set modified, repaints (the final pane, or every view
// while the preliminary set is empty) and refreshes the status text. Under a filter, edits
// go back to the full set and removals come out of it as they happen.
class FinalSetChange
{
public:
    FinalSetChange(CLumarexDoc& doc, const QString& actionName);
    // Adding and sorting offer their undo only once they have changed something: the snapshots
    // are taken here and the earlier point is gone at once, but the prompt and the command
    // come only with the commit. An abandoned change, or one that unwinds, leaves no point.
    struct DeferredUndo
    {
        QString actionName;
    };
    FinalSetChange(CLumarexDoc& doc, DeferredUndo deferred);
    // A change with no undo point of its own: an earlier point stays as it was (a file
    // renamed, a filter set or removed, an undo, a set built by the command-line tool).
    struct WithoutUndo
    {};
    FinalSetChange(CLumarexDoc& doc, WithoutUndo);
    ~FinalSetChange();
    FinalSetChange(const FinalSetChange&) = delete;
    FinalSetChange& operator=(const FinalSetChange&) = delete;

    // The final set, writable. Under a filter, a record changed through here reaches the full
    // set only by recordEdited(); removing goes through removeRecord().
    CRecordTable& set();

    // Sets one field and, while filtered, carries the record over to the full set.
    void setField(int field, qsizetype record, const QString& value);
    // Call after changing a record of the final set by other means.
    void recordEdited(qsizetype record);
    // Removes a record of the final set and, while filtered, its full-set record.
    void removeRecord(qsizetype record);
    // Empties the final set and, while filtered, takes the records it showed out of the full
    // set.
    void removeAllRecords();

    // A new filter: an earlier filter is left, the whole catalogue, re-indexed, becomes the
    // full set, and the final set is left empty for the records shown, which the caller
    // appends from the full set. No undo point survives it.
    void enterFilter();
    // Brings the whole catalogue back from behind a filter; false when there was none.
    bool leaveFilter();

    // Sorting while filtered, or a filter, changes only what is shown, which is not saved.
    void keepUnmodified() { m_markModified = false; }
    // A deferred change that commits without offering its undo.
    void withoutUndoPoint() { m_deferredAction.reset(); }
    // Nothing was changed after all: skip the closing steps.
    void abandon() { m_finished = true; }
    void finish();

private:
    CLumarexDoc& m_doc;
    std::optional<QString> m_deferredAction;
    int m_exceptionsAtStart = std::uncaught_exceptions();
    bool m_markModified = true;
    bool m_finished = false;
};

} // namespace lmx
