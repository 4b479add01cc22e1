#pragma once

#include "imaging/DuplicatesRequest.h"
#include "setops/IdenticalFiles.h"

#include <QList>
#include <QStringList>

#include <optional>

namespace lmx {

// The records of one set to search, as plain values: it runs off the window's thread.
struct DuplicateSearchInput
{
    QStringList names;  // field 1 of each record
    QStringList stored; // field 13 of each record, as stored
    // When not empty, field 13 resolves against this set file's folder (the final set);
    // otherwise it is a path as it stands (the preliminary set).
    QString setFile;
    bool resolve = false;
    bool near = false; // also resized, recompressed or converted copies
};

// The groups of records whose pictures are duplicates, the one to keep first and every other
// entry marked, with each file's size, date, pixels and a small thumbnail. Records of one file
// (of one path, or of hard links to one inode) are duplicates of each other too, and share its
// number in the group. Empty when `progress` (called as findIdenticalFiles calls it)
// cancelled.
std::optional<QList<QList<DuplicatesRequest::Entry>>>
searchDuplicates(const DuplicateSearchInput& input, const FileProgress& progress);

} // namespace lmx
