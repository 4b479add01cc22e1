#pragma once

#include <QString>

#include <exception>
#include <optional>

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
    // Adding and sorting offer their undo only once they have changed something: the snapshots
    // are taken here and the earlier point is gone at once, but the prompt and the command
    // come only with the commit. An abandoned change, or one that unwinds, leaves no point.
    struct DeferredUndo
    {
        QString actionName;
    };
    FinalSetChange(CLumarexDoc& doc, DeferredUndo deferred);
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
