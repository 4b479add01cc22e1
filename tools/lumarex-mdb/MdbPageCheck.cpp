#include "MdbPageCheck.h"

#include "access/AccessError.h"
#include "platform/ByteReader.h"

#include <cstring>
#include <memory>

namespace lmx {

void MdbPageCheck::table(MdbHandle* mdb, MdbTableDef* table, qint64 pageCount)
{
    if (!table->usage_map || table->map_sz < 5 || table->usage_map[0] > 1)
        throw AccessError(QStringLiteral("usage map unreadable"));
    if (table->usage_map[0] == 1) {
        const ByteReader map(QByteArrayView(table->usage_map, qsizetype(table->map_sz)));
        const qsizetype slots = (map.size() - 1) / 4;
        for (qsizetype i = 0; i < slots; ++i) {
            bool ok = true;
            const std::uint32_t page = map.u32(1 + 4 * i, ok);
            if (page != 0 && qint64(page) >= pageCount)
                throw AccessError(QStringLiteral("usage map page past the end of the file"));
        }
    }
    gint32 page = 0;
    qint64 steps = 0;
    while ((page = mdb_map_find_next(mdb, table->usage_map, guint(table->map_sz), guint32(page))) >
           0) {
        if (page >= pageCount)
            throw AccessError(QStringLiteral("table page past the end of the file"));
        // libmdb passes over a page of the map that is not a data page of this table: the
        // rows of a data page whose header is damaged would be missing without an error. An
        // empty page (type 0, owned by no table) holds no rows.
        if (mdb_read_alt_pg(mdb, guint32(page)) <= 0)
            throw AccessError(QStringLiteral("table page unreadable"));
        const ByteReader header(QByteArrayView(mdb->alt_pg_buf, 8));
        bool ok = true;
        const bool ours = table->entry && header.u32(4, ok) == table->entry->table_pg;
        const std::uint8_t type = header.u8(0, ok);
        if (type == 0x01 ? !ours : (type != 0x00 || ours))
            throw AccessError(
                QStringLiteral("table page %1 is no data page of the table").arg(page));
        if (++steps > pageCount)
            break;
    }
}

void MdbPageCheck::catalogue(MdbHandle* mdb, qint64 pageCount)
{
    // The definition libmdb itself starts from: MSysObjects on page 2.
    MdbCatalogEntry entry;
    std::memset(&entry, 0, sizeof entry);
    entry.mdb = mdb;
    std::strcpy(entry.object_name, "MSysObjects");
    entry.object_type = MDB_TABLE;
    entry.table_pg = 2;
    const std::unique_ptr<MdbTableDef, void (*)(MdbTableDef*)> table(mdb_read_table(&entry),
                                                                     mdb_free_tabledef);
    if (!table)
        throw AccessError(QStringLiteral("catalogue definition unreadable"));
    try {
        MdbPageCheck::table(mdb, table.get(), pageCount);
    } catch (const AccessError& e) {
        throw AccessError(QStringLiteral("catalogue: ") + e.reason());
    }
}

} // namespace lmx
