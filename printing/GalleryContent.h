#pragma once

#include "document/CRecordTable.h"
#include "document/Fields.h"
#include "document/SetSettings.h"

#include <QList>
#include <QString>

#include <array>

namespace lmx {

// What a web gallery shows of a set, as plain values taken on the window's thread: the records
// shown (under a filter those that pass it) in the set's order, the fields the final pane shows
// and every field's name as the set calls it.
struct GalleryContent
{
    struct Record
    {
        std::array<QString, kFieldCount> fields; // as shown: a raw-byte file name decoded
        QString picture; // the picture's file, resolved; empty when the record names none
    };

    QList<Record> records;
    std::array<QString, kFieldCount> fieldNames;
    QList<int> shownFields; // shown under the thumbnails, in field order; never field 1
    QString title;          // the default title of the pages

    static GalleryContent of(const SetSettings& settings, const CRecordTable& shown,
                             const QString& setFilePath);
    // The set's header text when the set prints one, otherwise the set file's name.
    static QString defaultTitle(const SetSettings& settings, const QString& setFilePath);
};

} // namespace lmx
