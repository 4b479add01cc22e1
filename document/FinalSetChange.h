#pragma once

#include <QString>

#include <exception>

namespace lmx {

class CLumarexDoc;

// The one protocol for changing the final set. Construction records the undo point; the end
// of the scope re-indexes (unfiltered), marks the set modified, repaints (the final pane, or
// every view while the preliminary set is empty) and refreshes the status text. Under a
// filter, edits go back to the full set and removals come out of it as they happen.
class FinalSetChange
{
public:
    FinalSetChange(CLumarexDoc& doc, const QString& actionName);
    // For the operations that manage the undo snapshots themselves.
    struct NoUndoPoint
    {};
    FinalSetChange(CLumarexDoc& doc, NoUndoPoint);
    ~FinalSetChange();
    FinalSetChange(const FinalSetChange&) = delete;
    FinalSetChange& operator=(const FinalSetChange&) = delete;

    // Sets one field and, while filtered, carries the record over to the full set.
    void setField(int field, qsizetype record, const QString& value);
    // Call after changing a record of the final set by other means.
    void recordEdited(qsizetype record);
    // Removes a record of the final set and, while filtered, its full-set record.
    void removeRecord(qsizetype record);

    // Sorting while filtered changes only the order shown, which is not saved.
    void keepUnmodified() { m_markModified = false; }
    // Nothing was changed after all: skip the closing steps.
    void abandon() { m_finished = true; }
    void finish();

private:
    CLumarexDoc& m_doc;
    bool m_markModified = true;
    bool m_finished = false;
};

} // namespace lmx
