#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace lmx {

// One group of duplicates: its files, each by its names among the paths searched. A file has
// two or more names when they are hard links to one inode: one content, but one file, whose
// names all have to go before its space is freed.
using DuplicateGroup = QList<QStringList>;

// Files of the same content among `paths`. Each path is looked at once (its size and inode);
// only files that share a size are opened, each once whatever its names, and read side by
// side, the first 4 KiB and then larger pieces, only while they still agree: what differs is
// left at its first difference, and what is equal is read once to its end, compared byte for
// byte (by BLAKE2b past the first piece where very many files agree in it). A path that is not a
// regular file, or cannot be read, is in no group; a path given twice is one name; the names of one
// file are always of one group, unread. Each group holds two or more names; its files the oldest
// first (then by name), each file's names in path order; groups in the order of their first name in
// `paths`. `progress(done, total)` is called now and then from any thread; false cancels, and the
// result is then empty. Some of those threads have descriptor tables of their own
// (OwnDescriptorTable.h): `progress` keeps to memory (atomics, a lock) and posts no event, since
// waking a thread's event loop writes to a descriptor those threads do not have.
using FileProgress = std::function<bool(qsizetype done, qsizetype total)>;
QList<DuplicateGroup> findIdenticalFiles(const QStringList& paths,
                                         const FileProgress& progress = {});

// A group found, with the index into the paths searched of its earliest name.
struct FoundGroup
{
    qsizetype first = -1;
    DuplicateGroup files;
};
// The groups in the order of their earliest names: the order both searches give them in.
QList<DuplicateGroup> inGivenOrder(std::vector<FoundGroup> groups);

} // namespace lmx
