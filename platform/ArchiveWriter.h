#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace lmx {

// Writes the primitives of the framework archive the set file is made of: little-endian ints,
// length-prefixed strings, count-prefixed string arrays.
class ArchiveWriter
{
public:
    explicit ArchiveWriter(QByteArray& out) : m_out(out) {}

    void writeInt32(std::int32_t value);
    // Single-byte cp1251 form when every character has a code, else the wide UTF-16 form.
    void writeString(const QString& text);
    void writeCount(std::uint32_t count);
    void writeStringArray(const QStringList& strings);
    // Several string arrays one after the other, as writeStringArray each would write them,
    // but read a row at a time: the strings of one record lie together on the heap, those of
    // one column do not.
    void writeStringArrays(const QList<const QStringList*>& columns);

    // The bare length prefix (used by both string forms).
    void writeLengthPrefix(std::uint32_t length);

private:
    void writeStringArraysExact(const QList<const QStringList*>& columns);

    QByteArray& m_out;
};

} // namespace lmx
