#pragma once

#include "access/MdbAnswerReader.h"
#include "access/MdbHelper.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace lmx {

class MdbHelperRun;

// One value of a row: nullopt for NULL, else the value as text.
using AccessValue = std::optional<QString>;
using AccessRow = std::vector<AccessValue>;

// What a reading takes at most; negative: everything.
struct AccessReadLimits
{
    int columns = -1;
    qint64 rows = -1;
};

// Reads the rows of a table, or of a saved select query, of an Access database. libmdb reads
// them in a process of its own (MdbHelper); its typed values are written as text here, in
// `locale`. Everything that would let a read come back incomplete without an error (a cut
// copy, a table whose pages lie past the end of the file) fails the opening instead, and so
// does a reader that crashes, hangs or answers anything but rows.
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
                      Source source = Source::TableOrQuery, AccessReadLimits limits = {},
                      const MdbHelper& helper = MdbHelper::standard());
    // Reads the answer `answer` gives as if a run of the reader had given it.
    AccessTableReader(MdbAnswerReader::Source answer, const QLocale& locale,
                      AccessReadLimits limits = {});
    ~AccessTableReader();
    AccessTableReader(const AccessTableReader&) = delete;
    AccessTableReader& operator=(const AccessTableReader&) = delete;

    int columnCount() const { return int(m_names.size()); }
    // The row count the table definition states, and the page of that definition.
    qint64 storedRowCount() const { return m_storedRowCount; }
    quint32 definitionPage() const { return m_definitionPage; }
    QStringList columnNames() const { return m_names; }
    // The next row; false at the end. Throws AccessError when a value cannot be read (a long
    // value outside the file).
    bool next(AccessRow& row);

private:
    void readHeader();
    AccessValue value();

    QLocale m_locale;
    AccessReadLimits m_limits;
    std::unique_ptr<MdbHelperRun> m_run;
    std::unique_ptr<MdbAnswerReader> m_ownAnswer;
    MdbAnswerReader* m_answer = nullptr;
    qint64 m_storedRowCount = 0;
    quint32 m_definitionPage = 0;
    QStringList m_names;
    qint64 m_rowsRead = 0;
    bool m_ended = false;
};

} // namespace lmx
