#pragma once

#include "access/JetHeader.h"
#include "access/JetIndexKeys.h"
#include "access/JetKeySet.h"
#include "access/MdbHelper.h"
#include "access/MdbTableDefinition.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <map>
#include <vector>

namespace lmx {

// Appends rows of text to an existing table of a Jet 4 database. Libmdb finds the table and
// its column properties (MdbTableDefinition, in a process of its own); the rows, pages, usage maps
// and index trees are written here. Nothing touches the original until commit(), which writes a
// complete copy beside it and renames it over the original. Every refusal and failure throws
// AccessError and leaves the original as it was.
class JetTableAppender
{
public:
    static constexpr int kTextColumns = 13;
    using Values = std::array<QString, kTextColumns>;

    JetTableAppender(const QString& databasePath, const QString& tableName,
                     const MdbHelper& reader = MdbHelper::standard());
    ~JetTableAppender();
    JetTableAppender(const JetTableAppender&) = delete;
    JetTableAppender& operator=(const JetTableAppender&) = delete;

    // Empty values become NULL; longer ones are cut to their column. False when the row is
    // one the database would reject (a required column left empty, a row too long for a
    // page, a key a unique index already holds, a NULL in a primary key), which is then not
    // written.
    bool append(const Values& values);
    // Room for the keys of this many more rows (the whole export: no step by step growth).
    void reserveRows(qsizetype rows);
    // Writes the copy, flushes it and replaces the original.
    void commit();

    int rowsAppended() const { return m_rowsAppended; }
    int rowsRejected() const { return m_rowsRejected; }
    // Of those, the rows a unique index refused and those with a NULL in a key that must have
    // a value.
    int rowsRefusedDuplicateKey() const { return m_rowsRefusedDuplicate; }
    int rowsRefusedNullKey() const { return m_rowsRefusedNull; }

private:
    struct Column
    {
        int type = 0;
        int number = 0;  // bit in the null mask
        int varSlot = 0; // slot in the variable offset table
        bool fixed = false;
        bool compressible = false;
        bool required = false;
        bool autoNumber = false; // a Long column numbered by the table
        int fixedOffset = 0;
        int length = 0;                 // bytes
        bool generalLegacySort = false; // text keyed in the order JetIndexKey encodes
    };
    enum class MapKind { Owned, Free, Database };
    struct MapLocation
    {
        std::uint32_t page = 0;
        int offset = 0;
        int length = 0;
    };

    struct IndexColumn
    {
        size_t column = 0; // into m_columns
        bool ascending = true;
    };
    // One real index and what the new rows add to it.
    struct Index
    {
        int number = 0;
        std::vector<IndexColumn> columns;
        bool unique = false;
        bool required = false; // primary keys and required indexes take no NULL
        bool ignoreNulls = false;
        std::uint32_t root = 0;
        MapLocation ownedMap;
        // The entries of the tree as read (in key order), then those of the new rows.
        JetIndexKeys entries;
        size_t existingEntries = 0;
        std::vector<std::uint32_t> pages; // of the tree as read
        JetKeySet uniqueKeySet;           // unique indexes: every key they hold
        std::uint32_t uniqueKeys = 0;
        // The row being appended: its key could be encoded, its NULL columns, and whether it
        // gets an entry.
        bool encodable = true;
        int nullColumns = 0;
        bool entering = false;
    };
    QByteArray& page(std::uint32_t number);
    std::uint32_t allocatePage();
    std::uint32_t newDataPage();
    MapLocation locateRow(std::uint32_t reference);
    std::vector<std::uint32_t> mapPages(const MapLocation& map);
    bool mapContains(const MapLocation& map, std::uint32_t p);
    void mapSet(const MapLocation& map, std::uint32_t p, MapKind kind);
    void mapClear(const MapLocation& map, std::uint32_t p);
    void chooseStartPage();
    int pageFreeSpace(std::uint32_t p);
    using Texts = std::array<QStringView, kTextColumns>;
    Texts storedTexts(const Values& values) const;
    QByteArray buildRow(const Texts& texts, std::uint32_t autoNumber, bool& rejected) const;
    // The row's key, encoded at the end of the index's entries; false when it has none.
    bool encodeKey(Index& index, const Texts& texts, std::uint32_t autoNumber,
                   int& nullColumns) const;
    // What the header of the table definition says of the parts after it.
    struct DefinitionHeader
    {
        int columns = 0;
        int realIndexes = 0;
        int logicalIndexes = 0;
        int columnsAt = 0;          // the first column block, after the index counts
        std::uint32_t ownedMap = 0; // the usage maps' row references
        std::uint32_t freeMap = 0;
    };
    void readDefinition(const QString& tableName, const MdbHelper& reader);
    QByteArray definitionBytes();
    DefinitionHeader readHeader(const QByteArray& def, const MdbTableDefinition& libmdb);
    Column readColumn(const QByteArray& def, int at);
    void takeColumnProperties(const MdbTableDefinition& libmdb);
    void readIndexes(const QByteArray& def, const DefinitionHeader& header);
    std::vector<bool> primaryKeys(const QByteArray& def, int logicalAt,
                                  const DefinitionHeader& header) const;
    Index readRealIndex(const QByteArray& def, int r, int number, bool primary);
    void readTree(Index& index);
    void writeIndexes();
    void markFree(std::uint32_t p);

    QString m_path;
    JetHeader m_header;
    QFile m_file;
    std::uint32_t m_originalPages = 0;
    std::uint32_t m_pageCount = 0;
    std::map<std::uint32_t, QByteArray> m_pages;

    std::uint32_t m_tdefPage = 0;
    int m_maxColumns = 0;
    int m_varSlots = 0;
    int m_fixedLength = 0;
    bool m_hasAutoNumber = false;
    std::uint32_t m_autoNumber = 0;
    std::vector<Column> m_columns; // by column number
    MapLocation m_ownedMap;
    MapLocation m_freeMap;
    MapLocation m_databaseMap;
    std::vector<Index> m_indexes;

    std::uint32_t m_currentPage = 0; // 0: none yet
    int m_rowsAppended = 0;
    int m_rowsRejected = 0;
    int m_rowsRefusedDuplicate = 0;
    int m_rowsRefusedNull = 0;
    bool m_committed = false;
};

} // namespace lmx
