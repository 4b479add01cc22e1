#pragma once

#include <QString>

namespace lmx {

class CLumarexDoc;

// What a save of the document to a path is to do.
enum class SaveOver {
    Save,       // nothing someone else wrote is in the way
    SaveAnyway, // the user chose to replace the file someone else changed
    SaveAs,     // the user chose to save under another name
    Cancel,
};

// Before saving to `path`: when it is the document's own set file and someone else changed it
// since the document read or wrote it, asks whether to replace it (SetFileChangedRequest).
SaveOver ConfirmSaveOver(CLumarexDoc& doc, const QString& path);

// A look at the set file on disk, when a watcher saw it change or the window became active.
// A new version is reported once: with no unsaved changes the user is offered to reload it;
// with unsaved changes the status bar says so and the save will ask. A file that is the
// document's version again clears the note.
void ReviewSetFileOnDisk(CLumarexDoc& doc);

// What the set information says about the file on disk; empty for a set never saved.
QString setFileStateText(CLumarexDoc& doc);

} // namespace lmx
