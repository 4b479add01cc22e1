#pragma once

#include <QtGlobal>

#include <mdbtools.h>

namespace lmx {

// libmdb trusts a table's owned-pages map: a map it could not read is a null pointer it walks
// anyway, and a map naming pages past the end or pages that are not the table's data pages
// gives part of the rows without an error. The checks throw AccessError.
class MdbPageCheck
{
public:
    static void table(MdbHandle* mdb, MdbTableDef* table, qint64 pageCount);
    // The catalogue table, which libmdb walks inside mdb_read_catalog before a caller can
    // look: call this after mdb_open and before reading the catalogue.
    static void catalogue(MdbHandle* mdb, qint64 pageCount);
};

} // namespace lmx
