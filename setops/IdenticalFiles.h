#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace lmx {

// Files of the same content among `paths`: by size first, then (for files larger than 128 KiB)
// by a hash of their first and last 64 KiB, then byte for byte (by BLAKE2b past 64 MiB). Only
// files that share a size are read, and only those that share the edges read whole. A
// path that is not a regular file, or cannot be read, is in no group; a file given twice, or
// by a hard link, counts once. Each group holds two
// or more paths, the oldest file first (then by path); groups in the order of their first
// path in `paths`. `progress(done, total)` is called now and then from any thread; false
// cancels, and the result is then empty.
using FileProgress = std::function<bool(qsizetype done, qsizetype total)>;
QList<QStringList> findIdenticalFiles(const QStringList& paths, const FileProgress& progress = {});

// Groups of indexes into `paths`, each already in its own order, as groups of paths in the
// order of their earliest index: the order both searches give their groups in.
QList<QStringList> pathGroupsInGivenOrder(const QStringList& paths,
                                          const QList<QList<qsizetype>>& groups);

} // namespace lmx
