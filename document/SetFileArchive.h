#pragma once

#include "platform/ArchiveReader.h"
#include "platform/ArchiveWriter.h"

#include <QByteArray>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

namespace lmx {

// One archive for both directions, so that the set file's sequence of items is written down
// once (CLumarexDoc::Serialize) and read and written by the same walk.
class SetFileArchive
{
public:
    static SetFileArchive forStoring(QByteArray& out) { return SetFileArchive(out); }
    static SetFileArchive forLoading(const QByteArray& in) { return SetFileArchive(in, 0); }

    bool isStoring() const { return m_writer.has_value(); }
    bool isLoading() const { return !isStoring(); }
    bool failed() const { return m_malformed || (m_reader && m_reader->failed()); }

    void item(std::int32_t& value)
    {
        if (m_writer)
            m_writer->writeInt32(value);
        else
            m_reader->readInt32(value);
    }
    void item(QString& text)
    {
        if (m_writer)
            m_writer->writeString(text);
        else
            m_reader->readString(text);
    }
    // The record columns, in order. Loaded columns may differ in length (the first decides
    // the record count); a file whose short columns would need more padding than an even
    // file of its size could hold records fails: each record takes at least one byte in
    // every column, so the writer never produces one.
    void columns(std::array<QStringList, 13>& loaded, const QList<const QStringList*>& stored)
    {
        if (m_writer) {
            m_writer->writeStringArrays(stored);
            return;
        }
        int nullColumn = -1;
        for (int c = 0; c < int(loaded.size()); ++c) {
            if (!m_reader->readStringArray(loaded[c]))
                return;
            // Columns of nulls only (most user fields) share one list from the start, which
            // keeps a large set's load from needing a slot per record in each of them.
            const QStringList& column = loaded[c];
            if (!std::all_of(column.cbegin(), column.cend(),
                             [](const QString& v) { return v.isNull(); }))
                continue;
            if (nullColumn >= 0 && loaded[nullColumn].size() == column.size())
                loaded[c] = loaded[nullColumn];
            else
                nullColumn = c;
        }
        const qint64 count = loaded[0].size();
        const bool uneven = std::any_of(loaded.begin(), loaded.end(),
                                        [count](const QStringList& c) { return c.size() < count; });
        if (uneven && count * qint64(loaded.size()) > qint64(m_input.size()))
            m_malformed = true;
    }

private:
    explicit SetFileArchive(QByteArray& out) : m_writer(std::in_place, out) {}
    // Holds its own reference to the bytes, so a temporary buffer cannot dangle.
    SetFileArchive(const QByteArray& in, int) : m_input(in), m_reader(std::in_place, m_input) {}

    QByteArray m_input;
    std::optional<ArchiveWriter> m_writer;
    std::optional<ArchiveReader> m_reader;
    bool m_malformed = false;
};

} // namespace lmx
