#pragma once

#include "document/CRecordTable.h"
#include "document/SetSettings.h"
#include "platform/FileVersion.h"

#include <QString>

#include <array>
#include <optional>

namespace lmx {

class IUserInterface;
class SetFileArchive;
struct ProgramContext;

// Interpretation of a field for sorting and filtering.
enum class FieldKind : int { Text = 0, Number = 1, Date = 2 };

struct SortChoice
{
    int field = 0;
    int kind = 0; // FieldKind
    int descending = 0;
    int caseSensitive = 0;
};

struct FilterCondition
{
    int field = 0;
    int op = 0;   // 0..5
    int kind = 0; // FieldKind
    int caseSensitive = 0;
    QString value;
};

// The set file on disk against the version the document last read or wrote.
enum class SetFileState {
    NotSaved, // the document has read or written no file
    Current,  // the file is that version
    Changed,  // someone else replaced or rewrote it since
    Missing,  // it is gone
};

// What saving does over a set file that someone else changed since the document read it.
enum class ExternalChange { Refuse, Replace };

// What the document remembers of its file on disk between two looks at it.
struct SetFileWatch
{
    // The version on disk last reported to the user (none: a file gone), so that each is
    // reported once.
    std::optional<FileVersion> reported;
    // The lasting note of the status bar; empty when the file is the document's version.
    QString notice;
    // A question about the file is open.
    bool asking = false;
};

struct AccessChoice
{
    QString databasePath;
    QString importTable;
    QString exportTable;
};

struct WholeFieldChoice
{
    int copySource = 0;
    int copyDestination = 1;
    int clearField = 0;
    int fillField = 1;
    QString fillValue;
    int metadataField = 1;
    int metadataSource = 0; // an index into metadataSources()
    bool metadataClear = false;
};

// One open catalogue: both sets, the full set while filtered, the undo snapshots, the
// settings of the set and the remembered dialog choices. It reaches the user only through its
// IUserInterface and owns no widget.
class CLumarexDoc
{
public:
    CLumarexDoc(ProgramContext& context, IUserInterface& ui);
    // The sets' strings are freed off the caller's thread (BackgroundRelease).
    ~CLumarexDoc();
    CLumarexDoc(const CLumarexDoc&) = delete;
    CLumarexDoc& operator=(const CLumarexDoc&) = delete;

    ProgramContext& context() const { return m_context; }
    IUserInterface& ui() const { return m_ui; }

    // --- framework items
    const QString& title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    const QString& pathName() const { return m_pathName; }
    void setPathName(const QString& path);
    bool IsModified() const { return m_modified; }
    void SetModifiedFlag(bool modified = true) { m_modified = modified; }

    // --- sets
    CRecordTable& preliminarySet() { return m_preliminarySet; }
    const CRecordTable& preliminarySet() const { return m_preliminarySet; }
    // The final set, the full set behind a filter and the filter's state change only through
    // a FinalSetChange, which gives the writable tables; loading fills a fresh document.
    const CRecordTable& finalSet() const { return m_finalSet; }
    const CRecordTable& fullSet() const { return m_fullSet; }
    const CRecordTable& undoSnapshotA() const { return m_undoA; }
    const CRecordTable& undoSnapshotB() const { return m_undoB; }
    // The whole catalogue in catalogue order: the full set while filtered, else the final set.
    const CRecordTable& catalogue() const { return m_filterActive ? m_fullSet : m_finalSet; }

    // --- settings of the set
    SetSettings& settings() { return m_settings; }
    const SetSettings& settings() const { return m_settings; }
    std::array<int, 3>& reserved() { return m_reserved; }
    const std::array<int, 3>& reserved() const { return m_reserved; }
    QString& comment() { return m_comment; }
    const QString& comment() const { return m_comment; }

    // --- remembered state
    SortChoice& sortChoice() { return m_sort; }
    FilterCondition& filterCondition() { return m_filter; }
    const FilterCondition& filterCondition() const { return m_filter; }
    AccessChoice& accessChoice() { return m_access; }
    WholeFieldChoice& wholeFieldChoice() { return m_wholeField; }
    std::array<QString, kFieldCount>& moveScratch() { return m_moveScratch; }
    QString& currentDirectory() { return m_currentDirectory; }
    const QString& currentDirectory() const { return m_currentDirectory; }
    bool isFilterActive() const { return m_filterActive; }
    bool isManualSortMode() const { return m_manualSortMode; }
    bool isAddingInProgress() const { return m_addingInProgress; }
    void setAddingInProgress(bool on) { m_addingInProgress = on; }
    bool isStopAddingRequested() const { return m_stopAddingRequested; }
    void setStopAddingRequested(bool on) { m_stopAddingRequested = on; }
    // 1: the preliminary pane last had the focus; 0: the final pane.
    int activePane() const { return m_activePane; }
    void setActivePane(int pane) { m_activePane = pane; }

    // --- undo
    // The undo point is the document's alone: it changes only here and through FinalSetChange.
    bool isUndoAvailable() const { return m_undoAvailable; }
    const QString& undoPrompt() const { return m_undoPrompt; }
    void RecordUndoPoint(const QString& actionName);
    void OnUndoLastAction();

    // --- operations shared by the commands
    void UpdateStatusText();
    QString statusText() const;
    // Only the final pane while the preliminary set has pictures (an empty pane previews the
    // other pane's picture), else every view.
    void requestRedrawAfterChange();

    // --- commands handled by the document
    void OnManualSortOn();
    void OnManualSortOff();
    void OnSaveDefaults(); // cmd::SaveDefaults

    // --- the set file
    void Serialize(SetFileArchive& ar);
    // Reads a set file into this fresh document; reports failures through the port.
    bool OnOpenDocument(const QString& path);
    // Writes the set file through a temporary file that replaces the old one only on success.
    // Over the document's own file, changed on disk since it was read or written, only with
    // ExternalChange::Replace; refused with a message otherwise.
    bool OnSaveDocument(const QString& path, ExternalChange onChange = ExternalChange::Refuse);
    // The catalogue, its settings and comment as the set file on disk holds them now, as
    // opening it gives them; the preliminary set and its directory stay. False, and nothing
    // changed, after the reader's message.
    bool ReloadFromDisk();

    // --- the version of the set file on disk
    const FileVersion& fileVersion() const { return m_fileVersion; }
    SetFileState setFileState();
    SetFileWatch& setFileWatch() { return m_watch; }
    const SetFileWatch& setFileWatch() const { return m_watch; }
    // Shows or clears the note about the file on disk.
    void setFileNotice(const QString& text);

    static QString defaultUndoPrompt() { return QStringLiteral("Отменить последнее действие?"); }

private:
    friend class FinalSetChange;
    // Before a new filter: the earlier undo point cannot be taken back across it, and the whole
    // catalogue, re-indexed, comes back into the final set to be filtered.
    void PrepareNewFilter();
    // Brings the full set back into the final set, and its undo snapshot with it; false when
    // there was no filter or nothing to bring back (the flag is cleared either way).
    bool LeaveFilter();
    void Reindex();
    void WriteBackRecord(qsizetype record);
    void RemoveFromFullSet(qsizetype record);

    // A deferred undo point: the snapshots now (the earlier point is gone), the prompt and the
    // availability once the change commits.
    void takeUndoSnapshots();
    // The version just read or written: the document's own, nothing to report about it.
    void recordFileVersion(const FileVersion& version);
    void armUndoPoint(const QString& actionName);

    ProgramContext& m_context;
    IUserInterface& m_ui;

    QString m_title;
    QString m_pathName;
    bool m_modified = false;
    FileVersion m_fileVersion;
    bool m_hasFileVersion = false;
    SetFileWatch m_watch;

    CRecordTable m_preliminarySet;
    CRecordTable m_finalSet;
    CRecordTable m_undoA;
    CRecordTable m_fullSet;
    CRecordTable m_undoB;
    SortChoice m_sort;
    FilterCondition m_filter;
    std::array<QString, kFieldCount> m_moveScratch;
    AccessChoice m_access;
    WholeFieldChoice m_wholeField;
    SetSettings m_settings;
    bool m_addingInProgress = false;
    bool m_stopAddingRequested = false;
    int m_activePane = 1;
    std::array<int, 3> m_reserved{0, 0, 0};
    QString m_comment;
    QString m_currentDirectory;
    bool m_filterActive = false;
    bool m_undoAvailable = false;
    QString m_undoPrompt = defaultUndoPrompt();
    bool m_manualSortMode = false;
};

} // namespace lmx
