#pragma once

#include "document/Fields.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <bitset>

namespace lmx {

// A set stored column-wise: 13 field columns and the index key column. Every index is checked;
// one outside a column throws InvalidArgument, which abandons the command in progress.
// Columns that hold only null strings (most user fields of most sets) share one list, so
// 30000 records do not pay a slot per record for each of them.
class CRecordTable
{
public:
    qsizetype recordCount() const { return m_columns[0].size(); }
    bool isEmpty() const { return m_columns[0].isEmpty(); }

    void clear();
    void removeRecord(qsizetype i);
    void appendRecord(const CRecordTable& from, qsizetype i);
    void insertRecord(const CRecordTable& from, qsizetype i, qsizetype position);
    void copyFrom(const CRecordTable& from);

    // Appends one record of 13 fields with an empty index key (or the one given).
    void appendFields(const std::array<QString, kFieldCount>& fields, const QString& indexKey = {});
    // The same, taking the texts over: an import of thousands of records copies none of them.
    void appendFields(std::array<QString, kFieldCount>&& fields, const QString& indexKey = {});

    const QString& field(int f, qsizetype i) const;
    void setField(int f, qsizetype i, const QString& value);
    std::array<QString, kFieldCount> fields(qsizetype i) const;

    const QString& indexKey(qsizetype i) const;
    void setIndexKey(qsizetype i, const QString& key);

    // Direct column access for the readers, writers and bulk operations; column 0..13.
    // A caller that changes the index key column through here must call indexKeysChanged().
    const QStringList& column(int c) const;
    QStringList& column(int c);
    void indexKeysChanged() const { m_keyLookupValid = false; }
    // Lets columns that were replaced whole through column() and hold only null strings share
    // one list again; bulk operations call it when they are done.
    void shareNullColumns();

    // The position of the first record whose index key equals key exactly, or -1. Backed by
    // a lookup built on first use and dropped whenever the index keys change, so bulk
    // write-backs cost one build, not one scan per record.
    qsizetype findIndexKey(const QString& key) const;

    bool operator==(const CRecordTable& other) const { return m_columns == other.m_columns; }

private:
    static void checkColumn(int c);
    void checkRecord(qsizetype i) const;
    void insertValues(std::array<QString, kColumnCount>&& values, qsizetype position);
    void removeFromNullColumns(qsizetype position);

    std::array<QStringList, kColumnCount> m_columns;
    // Columns known to hold only null strings; the table keeps them sharing one list.
    std::bitset<kColumnCount> m_nullColumns = std::bitset<kColumnCount>().set();
    mutable QHash<QString, qsizetype> m_keyLookup;
    mutable bool m_keyLookupValid = false;
};

} // namespace lmx
