#pragma once

#include "access/MdbAnswerReader.h"
#include "access/MdbHelper.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace lmx {

// What libmdb makes of a table's definition and properties, read by the database reader in
// a process of its own; the export's writer checks it against the definition pages.
struct MdbTableDefinition
{
    struct Column
    {
        int type = 0;
        bool required = false;
        bool validationRule = false;
        bool defaultValue = false;
    };
    std::uint32_t definitionPage = 0;
    std::uint32_t logicalIndexes = 0;
    std::uint32_t realIndexes = 0;
    bool validationRule = false;
    std::vector<Column> columns; // in libmdb's order

    // The user table `tableName` (names compared without regard to case). Throws AccessError.
    static MdbTableDefinition read(const QString& databasePath, const QString& tableName,
                                   const MdbHelper& helper = MdbHelper::standard());
    // From the reader's answer, up to its End. Throws AccessError.
    static MdbTableDefinition parse(MdbAnswerReader& answer);
};

} // namespace lmx
