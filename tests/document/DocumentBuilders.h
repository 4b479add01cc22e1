#pragma once

#include "document/CLumarexDoc.h"

#include <QStringList>

namespace lmx::test {

// Appends records named by names (field 1) with field 2 "<name>-data"; re-indexes.
inline void addRecords(CLumarexDoc& doc, const QStringList& names)
{
    for (const QString& n : names) {
        std::array<QString, kFieldCount> f;
        f[0] = n;
        f[1] = n + u"-data"_qs;
        f[12] = u"/pics/"_qs + n;
        doc.finalSet().appendFields(f);
    }
    doc.Reindex();
}

// Puts the document under a filter that shows the records at the given positions.
inline void filterTo(CLumarexDoc& doc, const QList<int>& shown)
{
    doc.fullSet().copyFrom(doc.finalSet());
    CRecordTable shownSet;
    for (int i : shown)
        shownSet.appendRecord(doc.fullSet(), i);
    doc.finalSet().copyFrom(shownSet);
    doc.setFilterActive(true);
}

inline QStringList column(const CRecordTable& t, int c)
{
    return t.column(c);
}

} // namespace lmx::test
