#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

namespace lmx {

// Called for each entry: the folder it is in (ending with a slash) and its name, both as the
// file system spells them (fileNameFromBytes turns them into the program's path strings). False
// stops the walk.
using FileTreeVisitor = std::function<bool(const QByteArray& folder, QByteArrayView name)>;

// Every entry of `root` and of all its subfolders that is not a folder, hidden ones
// included: files, links to files, broken links and special files. Links to folders are
// neither followed nor listed; folders that cannot be read are passed over. Reads each
// folder once and asks the file system about an entry only when the folder's listing does
// not tell its kind, so it costs little more than listing the names. False when the visitor
// stopped the walk.
bool walkFileTree(const QString& root, const FileTreeVisitor& visit);

// Whether `path` names a file (or a link to one), as QFileInfo::isFile tells, for the tens of
// thousands of records a set checks at once.
bool isExistingFile(const QString& path);

} // namespace lmx
