#pragma once

#include <QString>

#include <functional>

namespace lmx {

// What a file or folder dialog chooses. Dialogs of one kind share the folder they remember.
enum class FolderKind {
    SetFile,          // Open, Save As
    PictureDirectory, // the directory bar's "...", the reform dialog's "..."
    Picture,          // one picture file: import, a record's image file
    TargetFolder,     // where the final set's files are copied
    CsvFile,          // CSV import and export
    AccessDatabase,   // Access import and export
    WorkingDirectory, // the folder that becomes the program's working directory
};

// Where the user is as a dialog opens; any of these may be empty.
struct FolderFacts
{
    QString typed;                // the dialog's own field (a file or a folder); used when absolute
    QString remembered;           // the last folder chosen in a dialog of the same kind
    QString setFile;              // the active set's file
    QString preliminaryDirectory; // the directory the preliminary set was made from
    QString home;
    QString working; // the process's working directory: the last resort
};

// The folder a dialog of the kind opens in: the first of the kind's places that is an
// existing directory, or an empty text when none is.
QString chooseStartFolder(FolderKind kind, const FolderFacts& facts,
                          const std::function<bool(const QString&)>& isDirectory);

// The profile value that keeps the kind's last folder.
QString rememberedFolderName(FolderKind kind);

} // namespace lmx
