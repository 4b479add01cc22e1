#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace lmx {

// One value of a row: nullopt for NULL, else the value as text.
using AccessValue = std::optional<QString>;
using AccessRow = std::vector<AccessValue>;

// Reads the rows of a table, or of a saved select query, of an Access database through
// libmdb. Everything that would let a read come back incomplete without an error (a cut
// copy, a table whose pages lie past the end of the file) fails the opening instead.
class AccessTableReader
{
public:
    enum class Source {
        TableOrQuery,    // a table, else a saved select query of that name
        SelectStatement, // a statement for libmdb's SQL engine
    };
    // Throws AccessError.
    AccessTableReader(const QString& databasePath, const QString& tableName,
                      const QLocale& locale = QLocale::system(),
                      Source source = Source::TableOrQuery);
    ~AccessTableReader();
    AccessTableReader(const AccessTableReader&) = delete;
    AccessTableReader& operator=(const AccessTableReader&) = delete;

    int columnCount() const;
    // The row count the table definition states, and the page of that definition.
    qint64 storedRowCount() const;
    quint32 definitionPage() const;
    QStringList columnNames() const;
    // The next row's first `columns` values (all when negative); false at the end. Throws
    // AccessError when a value cannot be read (a long value outside the file).
    bool next(AccessRow& row, int columns = -1);

    struct State;

private:
    std::unique_ptr<State> m_state;
};

} // namespace lmx
