#pragma once

#include <QString>

namespace lmx {

// Field 13 as a file on disk, for every reader of it (panes, previews, dialogs, printing,
// file operations, the tool). A backslash also separates directories, unless a file of that
// very name exists. A relative path resolves against the current directory; when no file is
// there and the set has a set file, against the set file's folder too, so that a set file
// moved or copied together with its picture folder still finds its pictures. When neither
// holds the file, the path below the current directory is returned. A name with Cyrillic (or
// other cp1251) letters that is found nowhere is looked for in cp1251 bytes too: pictures of
// a catalogue made on Windows, copied without converting their names. The stored text is
// never changed by this.
QString resolveImagePath(const QString& stored, const QString& setFilePath = {});

// A directory typed by the user as it is on disk: a folder of a Windows archive whose name
// is still in cp1251 bytes is found by its Cyrillic (or other cp1251) spelling, folder by
// folder. The text itself when no such folder exists.
QString resolveDirectoryPath(const QString& typed);

} // namespace lmx
