#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace lmx {

class CLumarexDoc;

// The picture-name tests of the scan. additionalExtension may come with or without its dot;
// it takes part only with two or more characters. extensionCompared is set when the
// additional extension was compared with the name (the scan then upper-cases the setting).
// modernFormats adds the extensions of today's photo formats after both.
bool isPictureName(QStringView name, QStringView additionalExtension,
                   bool* extensionCompared = nullptr, bool modernFormats = false);

// The program-wide setting that adds today's photo formats to the scan (registry giDop3).
bool modernFormatsShown(const CLumarexDoc& doc);

// The names of the picture files of a directory in the order the file system returns them
// (as fileNameFromBytes maps their bytes), or nothing when it cannot be listed. Directories
// and special files are skipped whatever their names. The process's current directory is not
// touched.
std::optional<QStringList> listPictureNames(const QString& directory,
                                            QStringView additionalExtension,
                                            bool* extensionCompared = nullptr,
                                            bool modernFormats = false);

// Orders names as the one-by-one sorted insertion does: case-insensitive in cp1251, and a
// later name before earlier ones that compare equal. Names compare as they are shown
// (displayedFileName), so a cp1251 name of a Windows archive sorts among the other Cyrillic
// names as it did there.
void sortPictureNames(QStringList& names);

// A directory text as the chosen directory: a trailing '/' appended when missing; an empty
// text stays empty.
QString withTrailingSeparator(const QString& directory);

// Empties the preliminary set and fills it from the chosen directory and the setting gsDop1.
// False when the directory cannot be listed (the set stays empty, nothing is shown).
bool ScanDirectory(CLumarexDoc& doc);

// The directory bar's actions: the directory (as resolveDirectoryPath finds it) becomes the
// chosen directory, then ScanDirectory.
// The shell then redraws and records the directory in the bar's history.
bool scanChosenDirectory(CLumarexDoc& doc, const QString& directory);

// One entry, keeping the preliminary set sorted by name (before equal names). `name` is the
// file's mapped name; field 1 gets the name as shown (displayedFileName), field 13 the path,
// which alone keeps the bytes of a name that is not UTF-8.
void InsertPreliminaryEntry(CLumarexDoc& doc, const QString& name, const QString& path);
void AppendPreliminaryEntry(CLumarexDoc& doc, const QString& name, const QString& path);

// cmd::ClearPreliminary: empties the preliminary set and the chosen directory and asks for the
// redraw. The pane resets its scroll position and current entry; the shell puts
// "(Директория с изображениями)" into the directory bar.
void ClearPreliminary(CLumarexDoc& doc);

inline QString noDirectoryText()
{
    return QStringLiteral("(Директория с изображениями)");
}

} // namespace lmx
