#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

namespace lmx {

class MdbAnswerWriter;

// The rows of a table, or of a saved select query, read through libmdb and written as the
// typed values of the reader's answer. Everything that would let a read come back incomplete
// without an error (a table whose pages lie past the end of the file, a broken long value)
// throws AccessError.
class MdbTableRows
{
public:
    enum class Source {
        TableOrQuery,    // a table, else a saved select query of that name
        SelectStatement, // a statement for libmdb's SQL engine
    };
    // The first `columns` columns (all when negative). Throws AccessError.
    MdbTableRows(const QByteArray& nativePath, const QString& name, Source source, int columns);
    ~MdbTableRows();
    MdbTableRows(const MdbTableRows&) = delete;
    MdbTableRows& operator=(const MdbTableRows&) = delete;

    qint64 storedRowCount() const;
    quint32 definitionPage() const;
    QStringList columnNames() const;
    // Writes Row and the next row's values; false at the end. Throws AccessError.
    bool next(MdbAnswerWriter& out);

    struct State;

private:
    std::unique_ptr<State> m_state;
};

} // namespace lmx
