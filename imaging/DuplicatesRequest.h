#pragma once

#include "platform/UserInterface.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

namespace lmx {

// The groups of duplicate pictures found in a set, for the user to mark the records to take
// out of it. Each group holds the picture to keep first.
class DuplicatesRequest : public DialogRequest
{
public:
    QString dialogName() const override { return name(); }
    static QString name() { return QStringLiteral("Duplicates"); }

    struct Entry
    {
        QString name; // field 1 of the record
        QString path; // the file, resolved
        qsizetype record = -1;
        qint64 bytes = -1;
        QSize pixels; // empty when the picture cannot be decoded
        QDateTime modified;
        QImage thumbnail;    // at most kThumbnailSide on a side; null when none
        bool marked = false; // in and out: take the record out of the set
        // Entries of a group with the same number are one file: records of one path, or hard
        // links to one inode. Its space is freed only when none of them stays.
        int file = -1;
    };
    static constexpr int kThumbnailSide = 64;
    // A set copied twice over has as many duplicates as records: the thumbnails held stay
    // below 64 MiB, the files past this many shown without one.
    static constexpr qsizetype kMaxThumbnails = 4096;

    QString title;
    QList<QList<Entry>> groups;
    // Out: also move the files of the marked records to the desktop's trash.
    bool moveToTrash = false;
};

} // namespace lmx
