#include "MdbDefinitionAnswer.h"

#include "MdbAnswerWriter.h"
#include "MdbDatabase.h"
#include "access/AccessError.h"

#include <memory>

namespace lmx {

void writeTableDefinition(const QByteArray& nativePath, const QString& name, MdbAnswerWriter& out)
{
    const MdbDatabase database(nativePath, MDB_TABLE);
    MdbCatalogEntry* entry = database.table(name);
    if (!entry)
        throw AccessError(QStringLiteral("no table named %1").arg(name));
    const std::unique_ptr<MdbTableDef, void (*)(MdbTableDef*)> table(mdb_read_table(entry),
                                                                     mdb_free_tabledef);
    if (!table || !mdb_read_columns(table.get()))
        throw AccessError(QStringLiteral("table definition unreadable"));
    out.integer(entry->table_pg);
    out.integer(table->num_idxs);
    out.integer(table->num_real_idxs);
    out.boolean(mdb_table_get_prop(table.get(), "ValidationRule") != nullptr);
    out.integer(table->num_cols);
    for (guint i = 0; i < table->num_cols; ++i) {
        auto* column = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
        const char* required = mdb_col_get_prop(column, "Required");
        out.row();
        out.integer(column->col_type);
        out.boolean(required &&
                    QString::fromUtf8(required).compare(u"yes", Qt::CaseInsensitive) == 0);
        out.boolean(mdb_col_get_prop(column, "ValidationRule") != nullptr);
        out.boolean(mdb_col_get_prop(column, "DefaultValue") != nullptr);
    }
    out.end(table->num_cols);
}

} // namespace lmx
