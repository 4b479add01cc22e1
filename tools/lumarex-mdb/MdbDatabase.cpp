#include "MdbDatabase.h"

#include "MdbPageCheck.h"
#include "access/AccessError.h"

#include <QFile>

namespace lmx {

MdbDatabase::MdbDatabase(const QByteArray& nativePath, int catalogueObjects)
    : m_header(JetHeader::read(QFile::decodeName(nativePath)))
{
    if (m_header.hasPassword)
        throw AccessError(QStringLiteral("the database has a password"));
    m_mdb = mdb_open(nativePath.constData(), MDB_NOFLAGS);
    if (!m_mdb)
        throw AccessError(QStringLiteral("libmdb cannot open the file"));
    try {
        MdbPageCheck::catalogue(m_mdb, m_header.pageCount());
        if (!mdb_read_catalog(m_mdb, catalogueObjects))
            throw AccessError(QStringLiteral("no catalogue"));
    } catch (...) {
        mdb_close(m_mdb);
        throw;
    }
}

MdbDatabase::~MdbDatabase()
{
    if (m_mdb)
        mdb_close(m_mdb);
}

MdbCatalogEntry* MdbDatabase::table(const QString& name) const
{
    for (guint i = 0; i < m_mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(m_mdb->catalog, i));
        if (entry->object_type == MDB_TABLE &&
            QString::fromUtf8(entry->object_name).compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return nullptr;
}

MdbHandle* MdbDatabase::release()
{
    MdbHandle* mdb = m_mdb;
    m_mdb = nullptr;
    return mdb;
}

} // namespace lmx
