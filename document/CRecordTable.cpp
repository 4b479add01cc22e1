/*
 * Keeps records as parallel string columns: row i across the columns is one record, so adding or
 * removing a row has to reach the key column as well as the field columns. Row operations test
 * their indexes before the first write, so a bad one throws with the table as it was. findIndexKey
 * answers from a hash it builds when needed; methods that change keys or shift rows mark that hash
 * stale, while appendRecord extends it. Code that writes through the mutable column() has to keep
 * the column lengths equal itself.
 */
#include "document/CRecordTable.h"

#include "platform/InvalidArgument.h"

namespace lmx {

void CRecordTable::checkColumn(int c)
{
    if (c < 0 || c >= kColumnCount)
        throw InvalidArgument();
}

void CRecordTable::clear()
{
    for (QStringList& column : m_columns)
        column.clear();
    m_keyLookupValid = false;
}

void CRecordTable::removeRecord(qsizetype i)
{
    // Columns handed out by column() can differ in length, so the index is tested against each one
    // before anything is removed. Otherwise a short column could stop the removal halfway and
    // leave the rows out of step.
    for (const QStringList& column : m_columns)
        if (i < 0 || i >= column.size())
            throw InvalidArgument();
    for (QStringList& column : m_columns)
        column.removeAt(i);
    m_keyLookupValid = false;
}

void CRecordTable::appendRecord(const CRecordTable& from, qsizetype i)
{
    for (const QStringList& column : from.m_columns)
        if (i < 0 || i >= column.size())
            throw InvalidArgument();
    // Read before writing: from may be this table.
    std::array<QString, kColumnCount> values;
    for (int c = 0; c < kColumnCount; ++c)
        values[c] = from.m_columns[c].at(i);
    for (int c = 0; c < kColumnCount; ++c)
        m_columns[c].append(std::move(values[c]));
    // Appending moves no row, so a valid lookup needs at most one new entry. A key already present
    // keeps its earlier position: with keys A, B and a new A, the lookup still gives 0.
    if (m_keyLookupValid && !m_keyLookup.contains(m_columns[kIndexKeyColumn].constLast()))
        m_keyLookup.insert(m_columns[kIndexKeyColumn].constLast(),
                           m_columns[kIndexKeyColumn].size() - 1);
}

void CRecordTable::insertRecord(const CRecordTable& from, qsizetype i, qsizetype position)
{
    for (const QStringList& column : from.m_columns)
        if (i < 0 || i >= column.size())
            throw InvalidArgument();
    // A position equal to the length is allowed and appends: with 3 records, 0 to 3 are accepted.
    for (const QStringList& column : m_columns)
        if (position < 0 || position > column.size())
            throw InvalidArgument();
    std::array<QString, kColumnCount> values;
    for (int c = 0; c < kColumnCount; ++c)
        values[c] = from.m_columns[c].at(i);
    for (int c = 0; c < kColumnCount; ++c)
        m_columns[c].insert(position, std::move(values[c]));
    m_keyLookupValid = false;
}

void CRecordTable::copyFrom(const CRecordTable& from)
{
    if (&from == this)
        return;
    // QStringList is implicitly shared, so a column's data is copied only when one side later
    // writes to it.
    m_columns = from.m_columns;
    m_keyLookupValid = false;
}

void CRecordTable::appendFields(std::array<QString, kFieldCount>&& fields, const QString& indexKey)
{
    for (int c = 0; c < kFieldCount; ++c)
        m_columns[c].append(std::move(fields[c]));
    m_columns[kIndexKeyColumn].append(indexKey);
    m_keyLookupValid = false;
}

void CRecordTable::appendFields(const std::array<QString, kFieldCount>& fields,
                                const QString& indexKey)
{
    for (int c = 0; c < kFieldCount; ++c)
        m_columns[c].append(fields[c]);
    m_columns[kIndexKeyColumn].append(indexKey);
    m_keyLookupValid = false;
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
    // Only field columns are accepted, so the index keys can't change here and the lookup stays
    // valid.
    if (f < 0 || f >= kFieldCount)
        throw InvalidArgument();
    QStringList& column = m_columns[f];
    if (i < 0 || i >= column.size())
        throw InvalidArgument();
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
    // The caller may write through the reference, so the lookup is dropped beforehand. A
    // findIndexKey call in between builds it again, and key writes after that need
    // indexKeysChanged().
    if (c == kIndexKeyColumn)
        m_keyLookupValid = false;
    return m_columns[c];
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
