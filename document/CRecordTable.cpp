#include "document/CRecordTable.h"

#include "platform/InvalidArgument.h"

#include <algorithm>

namespace lmx {

void CRecordTable::checkColumn(int c)
{
    if (c < 0 || c >= kColumnCount)
        throw InvalidArgument();
}

void CRecordTable::checkRecord(qsizetype i) const
{
    for (const QStringList& column : m_columns)
        if (i < 0 || i >= column.size())
            throw InvalidArgument();
}

void CRecordTable::clear()
{
    for (QStringList& column : m_columns)
        column.clear();
    m_nullColumns.set();
    m_keyLookupValid = false;
}

// A negative position appends. The null columns grow through one of them while the others let
// go of the shared list, so it grows in place; then they take it up again.
void CRecordTable::insertValues(std::array<QString, kColumnCount>&& values, qsizetype position)
{
    int grown = -1;
    for (int c = 0; c < kColumnCount; ++c) {
        if (!m_nullColumns[c])
            continue;
        if (!values[c].isNull())
            m_nullColumns.reset(c);
        else if (grown < 0)
            grown = c;
        else
            m_columns[c] = QStringList();
    }
    for (int c = 0; c < kColumnCount; ++c) {
        if (m_nullColumns[c] && c != grown)
            continue;
        if (position < 0)
            m_columns[c].append(std::move(values[c]));
        else
            m_columns[c].insert(position, std::move(values[c]));
    }
    for (int c = grown + 1; grown >= 0 && c < kColumnCount; ++c)
        if (m_nullColumns[c])
            m_columns[c] = m_columns[grown];
}

void CRecordTable::removeFromNullColumns(qsizetype position)
{
    int shrunk = -1;
    for (int c = 0; c < kColumnCount; ++c) {
        if (!m_nullColumns[c])
            continue;
        if (shrunk < 0)
            shrunk = c;
        else
            m_columns[c] = QStringList();
    }
    if (shrunk < 0)
        return;
    m_columns[shrunk].removeAt(position);
    for (int c = shrunk + 1; c < kColumnCount; ++c)
        if (m_nullColumns[c])
            m_columns[c] = m_columns[shrunk];
}

void CRecordTable::removeRecord(qsizetype i)
{
    checkRecord(i);
    for (int c = 0; c < kColumnCount; ++c)
        if (!m_nullColumns[c])
            m_columns[c].removeAt(i);
    removeFromNullColumns(i);
    m_keyLookupValid = false;
}

void CRecordTable::appendRecord(const CRecordTable& from, qsizetype i)
{
    from.checkRecord(i);
    // Read before writing: from may be this table.
    std::array<QString, kColumnCount> values;
    for (int c = 0; c < kColumnCount; ++c)
        values[c] = from.m_columns[c].at(i);
    insertValues(std::move(values), -1);
    if (m_keyLookupValid && !m_keyLookup.contains(m_columns[kIndexKeyColumn].constLast()))
        m_keyLookup.insert(m_columns[kIndexKeyColumn].constLast(),
                           m_columns[kIndexKeyColumn].size() - 1);
}

void CRecordTable::insertRecord(const CRecordTable& from, qsizetype i, qsizetype position)
{
    from.checkRecord(i);
    for (const QStringList& column : m_columns)
        if (position < 0 || position > column.size())
            throw InvalidArgument();
    std::array<QString, kColumnCount> values;
    for (int c = 0; c < kColumnCount; ++c)
        values[c] = from.m_columns[c].at(i);
    insertValues(std::move(values), position);
    m_keyLookupValid = false;
}

void CRecordTable::copyFrom(const CRecordTable& from)
{
    if (&from == this)
        return;
    m_columns = from.m_columns;
    m_nullColumns = from.m_nullColumns;
    m_keyLookupValid = false;
}

void CRecordTable::appendFields(std::array<QString, kFieldCount>&& fields, const QString& indexKey)
{
    std::array<QString, kColumnCount> values;
    for (int c = 0; c < kFieldCount; ++c)
        values[c] = std::move(fields[c]);
    values[kIndexKeyColumn] = indexKey;
    insertValues(std::move(values), -1);
    m_keyLookupValid = false;
}

void CRecordTable::appendFields(const std::array<QString, kFieldCount>& fields,
                                const QString& indexKey)
{
    appendFields(std::array<QString, kFieldCount>(fields), indexKey);
}

const QString& CRecordTable::field(int f, qsizetype i) const
{
    if (f < 0 || f >= kFieldCount)
        throw InvalidArgument();
    const QStringList& column = m_columns[f];
    if (i < 0 || i >= column.size())
        throw InvalidArgument();
    return column.at(i);
}

void CRecordTable::setField(int f, qsizetype i, const QString& value)
{
    if (f < 0 || f >= kFieldCount)
        throw InvalidArgument();
    QStringList& column = m_columns[f];
    if (i < 0 || i >= column.size())
        throw InvalidArgument();
    if (m_nullColumns[f]) {
        if (value.isNull())
            return;
        m_nullColumns.reset(f);
    }
    column[i] = value;
}

std::array<QString, kFieldCount> CRecordTable::fields(qsizetype i) const
{
    std::array<QString, kFieldCount> result;
    for (int f = 0; f < kFieldCount; ++f)
        result[f] = field(f, i);
    return result;
}

const QString& CRecordTable::indexKey(qsizetype i) const
{
    const QStringList& column = m_columns[kIndexKeyColumn];
    if (i < 0 || i >= column.size())
        throw InvalidArgument();
    return column.at(i);
}

void CRecordTable::setIndexKey(qsizetype i, const QString& key)
{
    QStringList& column = m_columns[kIndexKeyColumn];
    if (i < 0 || i >= column.size())
        throw InvalidArgument();
    m_nullColumns.reset(kIndexKeyColumn);
    column[i] = key;
    m_keyLookupValid = false;
}

const QStringList& CRecordTable::column(int c) const
{
    checkColumn(c);
    return m_columns[c];
}

QStringList& CRecordTable::column(int c)
{
    checkColumn(c);
    // The caller may write anything into it; the list detaches from the others on its first write.
    m_nullColumns.reset(c);
    if (c == kIndexKeyColumn)
        m_keyLookupValid = false;
    return m_columns[c];
}

void CRecordTable::shareNullColumns()
{
    int shared = -1;
    for (int c = 0; c < kColumnCount && shared < 0; ++c)
        if (m_nullColumns[c])
            shared = c;
    for (int c = 0; c < kColumnCount; ++c) {
        if (m_nullColumns[c])
            continue;
        const QStringList& column = m_columns[c];
        if (shared >= 0 && column.size() != m_columns[shared].size())
            continue;
        if (!std::all_of(column.cbegin(), column.cend(),
                         [](const QString& value) { return value.isNull(); }))
            continue;
        m_nullColumns.set(c);
        if (shared < 0)
            shared = c;
        else
            m_columns[c] = m_columns[shared];
    }
}

qsizetype CRecordTable::findIndexKey(const QString& key) const
{
    if (!m_keyLookupValid) {
        m_keyLookup.clear();
        const QStringList& keys = m_columns[kIndexKeyColumn];
        m_keyLookup.reserve(keys.size());
        for (qsizetype i = 0; i < keys.size(); ++i)
            if (!m_keyLookup.contains(keys.at(i))) // first match wins
                m_keyLookup.insert(keys.at(i), i);
        m_keyLookupValid = true;
    }
    return m_keyLookup.value(key, -1);
}

} // namespace lmx
