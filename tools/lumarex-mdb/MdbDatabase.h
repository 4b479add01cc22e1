#pragma once

#include "access/JetHeader.h"

#include <QByteArray>

#include <mdbtools.h>

namespace lmx {

// A database opened by libmdb with its catalogue (objects of that type, or MDB_ANY) read, after the
// checks libmdb does not make: the header, the password, the catalogue table's owned pages. Throws
// AccessError.
class MdbDatabase
{
public:
    MdbDatabase(const QByteArray& nativePath, int catalogueObjects);
    ~MdbDatabase();
    MdbDatabase(const MdbDatabase&) = delete;
    MdbDatabase& operator=(const MdbDatabase&) = delete;

    MdbHandle* handle() const { return m_mdb; }
    const JetHeader& header() const { return m_header; }
    // The user table of that name (compared without regard to case), or null.
    MdbCatalogEntry* table(const QString& name) const;
    // Hands the handle over (libmdb's SQL engine closes it itself).
    MdbHandle* release();

private:
    JetHeader m_header;
    MdbHandle* m_mdb = nullptr;
};

} // namespace lmx
