#include "MdbQuery.h"

#include <QRegularExpression>

#include <mdbtools.h>

#include <vector>

namespace lmx {
namespace {

// Attribute numbers of the definition rows.
enum Attribute {
    kStart = 0,
    kType = 1,
    kParameter = 2,
    kFlag = 3,
    kRemoteDatabase = 4,
    kTable = 5,
    kColumn = 6,
    kJoin = 7,
    kWhere = 8,
    kGroupBy = 9,
    kHaving = 10,
    kOrderBy = 11,
    kEnd = 255,
};
constexpr int kSelectQuery = 1;
constexpr int kFlagAllColumns = 0x01;
constexpr int kFlagsUnsupported = 0x02 | 0x04 | 0x08 | 0x10 | 0x20 | 0x40 | 0x80;

QString stripQualifier(QString expression, const QString& table, const QString& alias)
{
    for (const QString& name : {table, alias}) {
        if (name.isEmpty())
            continue;
        const QString quoted = QRegularExpression::escape(name);
        expression.replace(QRegularExpression(QStringLiteral("(\\[%1\\]|\\b%1)\\.").arg(quoted),
                                              QRegularExpression::CaseInsensitiveOption),
                           QString());
    }
    return expression;
}

QString unbracket(QString name)
{
    name = name.trimmed();
    if (name.startsWith(u'[') && name.endsWith(u']'))
        name = name.mid(1, name.size() - 2);
    return name;
}

// Access writes text constants in double quotes; the engine wants single ones.
QString singleQuoted(const QString& expression)
{
    QString out;
    bool inBrackets = false;
    bool inDouble = false;
    for (QChar c : expression) {
        if (!inDouble && c == u'[')
            inBrackets = true;
        else if (!inDouble && c == u']')
            inBrackets = false;
        if (!inBrackets && c == u'"') {
            inDouble = !inDouble;
            out += u'\'';
            continue;
        }
        if (inDouble && c == u'\'') {
            out += QStringLiteral("''");
            continue;
        }
        out += c;
    }
    return out;
}

} // namespace

QString MdbQuery::buildSelect(const QList<DefinitionRow>& rows)
{
    bool isSelect = false;
    int flags = 0;
    QStringList tables;
    QStringList aliases;
    QStringList columns;
    QString where;
    for (const DefinitionRow& row : rows) {
        switch (row.attribute) {
        case kStart:
        case kEnd:
            break;
        case kType:
            isSelect = row.flag == kSelectQuery;
            break;
        case kFlag:
            flags = row.flag;
            break;
        case kTable:
            if (!row.expression.isEmpty()) // a subquery in the FROM clause
                return {};
            tables.append(row.name1);
            aliases.append(row.name2);
            break;
        case kColumn:
            columns.append(row.expression);
            break;
        case kWhere:
            where = row.expression;
            break;
        case kParameter:
        case kRemoteDatabase:
        case kJoin:
        case kGroupBy:
        case kHaving:
        case kOrderBy:
        default:
            return {};
        }
    }
    if (!isSelect || tables.size() != 1 || tables.first().isEmpty() || (flags & kFlagsUnsupported))
        return {};
    const QString table = tables.first();
    const QString alias = aliases.first();
    QStringList names;
    if (flags & kFlagAllColumns) {
        if (!columns.isEmpty())
            return {};
        names.append(QStringLiteral("*"));
    } else {
        for (const QString& column : std::as_const(columns)) {
            const QString name = unbracket(stripQualifier(column, table, alias));
            // Only plain column references: the engine evaluates no expressions.
            static const QRegularExpression plain(QStringLiteral("^[^\\[\\]().,*+/\"'<>=-]+$"));
            if (!plain.match(name).hasMatch())
                return {};
            names.append(name.contains(u' ') ? u'[' + name + u']' : name);
        }
        if (names.isEmpty())
            return {};
    }
    QString statement =
        QStringLiteral("SELECT %1 FROM [%2]").arg(names.join(QStringLiteral(", ")), table);
    if (!where.isEmpty())
        statement += QStringLiteral(" WHERE ") + singleQuoted(stripQualifier(where, table, alias));
    return statement;
}

QString MdbQuery::selectStatement(MdbHandle* mdb, const QString& name)
{
    long objectId = -1;
    for (guint i = 0; i < mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type == MDB_QUERY &&
            QString::fromUtf8(entry->object_name).compare(name, Qt::CaseInsensitive) == 0) {
            objectId = long(entry->table_pg);
            break;
        }
    }
    if (objectId < 0)
        return {};

    char tableName[] = "MSysQueries";
    MdbTableDef* table = mdb_read_table_by_name(mdb, tableName, MDB_TABLE);
    if (!table)
        return {};
    if (!mdb_read_columns(table)) {
        mdb_free_tabledef(table);
        return {};
    }
    const char* wanted[] = {"Attribute", "Expression", "Flag", "Name1", "Name2", "ObjectId"};
    constexpr int kWanted = 6;
    std::vector<std::vector<char>> buffers(kWanted, std::vector<char>(MDB_BIND_SIZE + 1, '\0'));
    std::vector<int> lengths(kWanted, 0);
    for (int w = 0; w < kWanted; ++w) {
        QByteArray columnName(wanted[w]);
        if (mdb_bind_column_by_name(table, columnName.data(), buffers[size_t(w)].data(),
                                    &lengths[size_t(w)]) < 0) {
            mdb_free_tabledef(table);
            return {};
        }
    }
    QList<DefinitionRow> rows;
    mdb_rewind_table(table);
    while (mdb_fetch_row(table)) {
        auto text = [&](int w) {
            return QString::fromUtf8(buffers[size_t(w)].data(),
                                     qMax(0, qMin(lengths[size_t(w)], MDB_BIND_SIZE)));
        };
        if ((text(5).toLong() & 0x00FFFFFF) != objectId)
            continue;
        rows.append({text(0).toInt(), text(2).toInt(), text(1), text(3), text(4)});
    }
    mdb_free_tabledef(table);
    return buildSelect(rows);
}

} // namespace lmx
