#include "MdbTableRows.h"

#include "MdbAnswerWriter.h"
#include "MdbDatabase.h"
#include "MdbPageCheck.h"
#include "MdbQuery.h"
#include "access/AccessError.h"
#include "platform/ByteReader.h"

#include <QRegularExpression>

#include <mdbsql.h>
#include <mdbtools.h>

#include <array>
#include <cstring>
#include <optional>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace lmx {

struct MdbTableRows::State
{
    JetHeader header;
    MdbHandle* mdb = nullptr;
    MdbSQL* sql = nullptr; // set when a saved query is read
    MdbTableDef* table = nullptr;
    bool ownsTable = false;
    // Positions in table->columns of the columns read, in their order.
    std::vector<int> columns;
    QStringList names;
    std::array<MdbField, MDB_MAX_COLS> fields{};
    long rowLimit = -1; // TOP n of a query
    long rowsRead = 0;

    ~State()
    {
        if (ownsTable && table)
            mdb_free_tabledef(table);
        if (sql) {
            // The engine hands its condition tree to the table and frees neither.
            if (table && table->sarg_tree) {
                MdbSargNode* tree = table->sarg_tree;
                table->sarg_tree = nullptr;
                if (sql->sarg_tree == tree)
                    sql->sarg_tree = nullptr;
                mdb_sql_free_tree(tree);
            }
            mdb_sql_reset(sql);
            mdb_sql_exit(sql); // closes the handle as well
        } else if (mdb) {
            mdb_close(mdb);
        }
    }

    // Write the value as a Text item.
    void text(const unsigned char* data, size_t length, MdbAnswerWriter& out) const;
    void memo(const unsigned char* data, size_t length, MdbAnswerWriter& out) const;
    void value(const MdbColumn& column, const MdbField& field, MdbAnswerWriter& out) const;
};

namespace {

QString utf8(const char* s)
{
    return QString::fromUtf8(s);
}

} // namespace

void MdbTableRows::State::text(const unsigned char* data, size_t length, MdbAnswerWriter& out) const
{
    if (length == 0) {
        out.text(QStringLiteral(""));
        return;
    }
    if (header.isJet3()) {
        QByteArray ascii(int(length * 3 + 16), '\0');
        const int n = mdb_unicode2ascii(mdb, reinterpret_cast<const char*>(data), length,
                                        ascii.data(), size_t(ascii.size()));
        out.text(QString::fromUtf8(
            ascii.constData(), qMax(0, qMin(n, int(qstrnlen(ascii.constData(), ascii.size()))))));
        return;
    }
    // Jet 4 keeps UCS-2 little endian, as the answer does: the units go straight into it.
    if (length >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
        // Compressed: one byte per character; a zero byte toggles two-byte characters.
        char* units = out.beginText(qsizetype(length - 2));
        qsizetype n = 0;
        bool wide = false;
        size_t i = 2;
        while (i < length) {
            if (data[i] == 0) {
                wide = !wide;
                ++i;
            } else if (!wide) {
                units[2 * n] = char(data[i]);
                units[2 * n + 1] = 0;
                ++n;
                ++i;
            } else if (i + 1 < length) {
                units[2 * n] = char(data[i]);
                units[2 * n + 1] = char(data[i + 1]);
                ++n;
                i += 2;
            } else {
                break;
            }
        }
        out.endText(n);
        return;
    }
    const auto n = qsizetype(length / 2);
    std::memcpy(out.beginText(n), data, size_t(n) * 2);
    out.endText(n);
}

void MdbTableRows::State::memo(const unsigned char* data, size_t length, MdbAnswerWriter& out) const
{
    if (length < MDB_MEMO_OVERHEAD)
        throw AccessError(QStringLiteral("memo value too short"));
    const ByteReader bytesOfValue(QByteArrayView(data, qsizetype(length)));
    bool ok = true;
    const std::uint32_t head = bytesOfValue.u32(0, ok);
    const size_t total = head & 0x3FFFFFFF;
    // A long value cannot be longer than the file that holds it.
    if (qint64(total) > header.fileLength)
        throw AccessError(QStringLiteral("memo length past the end of the file"));
    if (head & 0x80000000) {
        if (length < MDB_MEMO_OVERHEAD + total)
            throw AccessError(QStringLiteral("inline memo cut"));
        text(data + MDB_MEMO_OVERHEAD, total, out);
        return;
    }
    std::uint32_t pageRow = bytesOfValue.u32(4, ok);
    QByteArray bytes;
    bytes.reserve(qsizetype(total));
    const bool singlePage = head & 0x40000000;
    qint64 hops = 0;
    while (size_t(bytes.size()) < total) {
        if (pageRow == 0 || ++hops > header.pageCount())
            throw AccessError(QStringLiteral("memo chain broken"));
        void* buf = nullptr;
        int offset = 0;
        size_t rowLength = 0;
        if (mdb_find_pg_row(mdb, int(pageRow), &buf, &offset, &rowLength) != 0 || offset < 0 ||
            size_t(offset) + rowLength > size_t(header.pageSize))
            throw AccessError(QStringLiteral("memo page unreadable"));
        const auto* row = static_cast<const unsigned char*>(buf) + offset;
        if (singlePage) {
            if (rowLength < total)
                throw AccessError(QStringLiteral("memo cut"));
            bytes.append(reinterpret_cast<const char*>(row), qsizetype(total));
            break;
        }
        if (rowLength < 4)
            throw AccessError(QStringLiteral("memo chain row too short"));
        pageRow = ByteReader(QByteArrayView(row, qsizetype(rowLength))).u32(0, ok);
        const size_t take = qMin(rowLength - 4, total - size_t(bytes.size()));
        bytes.append(reinterpret_cast<const char*>(row + 4), qsizetype(take));
    }
    text(reinterpret_cast<const unsigned char*>(bytes.constData()), size_t(bytes.size()), out);
}

void MdbTableRows::State::value(const MdbColumn& column, const MdbField& field,
                                MdbAnswerWriter& out) const
{
    if (column.col_type == MDB_BOOL) {
        out.boolean(!field.is_null);
        return;
    }
    if (field.is_null) {
        out.null();
        return;
    }
    const auto* p = static_cast<const unsigned char*>(field.value);
    const size_t n = field.siz < 0 ? 0 : size_t(field.siz);
    auto need = [&](size_t size) {
        if (n < size || !p)
            throw AccessError(QStringLiteral("value shorter than its type"));
    };
    const ByteReader bytes(QByteArrayView(p, qsizetype(n)));
    bool ok = true; // need() has checked every read below
    switch (column.col_type) {
    case MDB_BYTE:
        need(1);
        out.integer(p[0]);
        return;
    case MDB_INT:
        need(2);
        out.integer(qint16(bytes.u16(0, ok)));
        return;
    case MDB_LONGINT:
        need(4);
        out.integer(qint32(bytes.u32(0, ok)));
        return;
    case MDB_MONEY:
        need(8);
        out.currency(qint64(bytes.u64(0, ok)));
        return;
    case MDB_FLOAT: {
        need(4);
        const std::uint32_t b = bytes.u32(0, ok);
        float f = 0;
        std::memcpy(&f, &b, sizeof f);
        out.single(f);
        return;
    }
    case MDB_DOUBLE:
    case MDB_DATETIME: {
        need(8);
        const std::uint64_t b = bytes.u64(0, ok);
        double d = 0;
        std::memcpy(&d, &b, sizeof d);
        if (column.col_type == MDB_DOUBLE)
            out.real(d);
        else
            out.date(d);
        return;
    }
    case MDB_TEXT:
        text(p, n, out);
        return;
    case MDB_MEMO:
        memo(p, n, out);
        return;
    case MDB_REPID: {
        need(16);
        out.text(QStringLiteral("{%1-%2-%3-%4-%5}")
                     .arg(bytes.u32(0, ok), 8, 16, QChar(u'0'))
                     .arg(bytes.u16(4, ok), 4, 16, QChar(u'0'))
                     .arg(bytes.u16(6, ok), 4, 16, QChar(u'0'))
                     .arg(QString::fromLatin1(
                              QByteArray(reinterpret_cast<const char*>(p + 8), 2).toHex()),
                          QString::fromLatin1(
                              QByteArray(reinterpret_cast<const char*>(p + 10), 6).toHex()))
                     .toUpper());
        return;
    }
    case MDB_NUMERIC: {
        need(17);
        const auto start = int(p - mdb->pg_buf);
        if (start < 0 || start + 17 > header.pageSize)
            throw AccessError(QStringLiteral("decimal outside its page"));
        char* s = mdb_numeric_to_string(mdb, start, column.col_scale, column.col_prec);
        const QByteArray t(s);
        g_free(s);
        out.decimal(t);
        return;
    }
    default:
        // Binary, OLE objects and attachments have no text form.
        out.noText();
        return;
    }
}

MdbTableRows::MdbTableRows(const QByteArray& nativePath, const QString& name, Source source,
                           int columns)
    : m_state(std::make_unique<State>())
{
    State& s = *m_state;
    std::optional<MdbDatabase> database(std::in_place, nativePath, MDB_ANY);
    s.header = database->header();
    MdbCatalogEntry* tableEntry = source == Source::TableOrQuery ? database->table(name) : nullptr;
    if (tableEntry) {
        s.mdb = database->release();
        s.table = mdb_read_table(tableEntry);
        s.ownsTable = true;
        if (!s.table || !mdb_read_columns(s.table))
            throw AccessError(QStringLiteral("table definition unreadable"));
        for (guint i = 0; i < s.table->num_cols; ++i)
            s.columns.push_back(int(i));
    } else {
        // Not a table: a saved select query, run through libmdb's SQL engine.
        const QString select = source == Source::SelectStatement
                                   ? name
                                   : MdbQuery::selectStatement(database->handle(), name);
        if (select.isEmpty())
            throw AccessError(QStringLiteral("no table or query named %1").arg(name));
        // libmdb's row test knows no NULL test: it would answer with no rows at all.
        static const QRegularExpression nullTest(QStringLiteral("\\bIS\\s+(NOT\\s+)?NULL\\b"),
                                                 QRegularExpression::CaseInsensitiveOption);
        if (select.contains(nullTest))
            throw AccessError(QStringLiteral("the query cannot be run: %1").arg(select));
        database.reset();
        s.sql = mdb_sql_init();
        if (!mdb_sql_open(s.sql, const_cast<char*>(nativePath.constData())))
            throw AccessError(QStringLiteral("libmdb cannot open the file"));
        s.mdb = s.sql->mdb;
        const QByteArray statement = select.toUtf8();
#if defined(__SANITIZE_ADDRESS__)
        // The engine's parser drops what it built when a statement does not parse.
        __lsan_disable();
#endif
        MdbSQL* ran = mdb_sql_run_query(s.sql, statement.constData());
#if defined(__SANITIZE_ADDRESS__)
        __lsan_enable();
#endif
        if (!ran || mdb_sql_has_error(s.sql) || !s.sql->cur_table)
            throw AccessError(QStringLiteral("the query cannot be run: %1").arg(select));
        s.table = s.sql->cur_table;
        for (guint c = 0; c < s.sql->num_columns; ++c) {
            auto* sqlColumn = static_cast<MdbSQLColumn*>(g_ptr_array_index(s.sql->columns, c));
            int found = -1;
            for (guint i = 0; i < s.table->num_cols && found < 0; ++i) {
                auto* col = static_cast<MdbColumn*>(g_ptr_array_index(s.table->columns, i));
                if (utf8(col->name).compare(utf8(sqlColumn->name), Qt::CaseInsensitive) == 0)
                    found = int(i);
            }
            if (found < 0)
                throw AccessError(QStringLiteral("query column not in its table"));
            s.columns.push_back(found);
        }
        if (s.sql->limit_percent)
            throw AccessError(QStringLiteral("the query cannot be run: %1").arg(select));
        s.rowLimit = s.sql->limit;
    }
    if (s.table->num_cols > MDB_MAX_COLS)
        throw AccessError(QStringLiteral("too many columns"));
    if (columns >= 0 && s.columns.size() > size_t(columns))
        s.columns.resize(size_t(columns));
    for (int c : s.columns)
        s.names.append(
            utf8(static_cast<MdbColumn*>(g_ptr_array_index(s.table->columns, guint(c)))->name));
    MdbPageCheck::table(s.mdb, s.table, s.header.pageCount());
    mdb_rewind_table(s.table);
    // Rows are taken in page order; the conditions are still tested on each row.
    s.table->strategy = MDB_TABLE_SCAN;
}

MdbTableRows::~MdbTableRows() = default;

qint64 MdbTableRows::storedRowCount() const
{
    return m_state->table->num_rows;
}

quint32 MdbTableRows::definitionPage() const
{
    return m_state->table->entry ? quint32(m_state->table->entry->table_pg) : 0;
}

QStringList MdbTableRows::columnNames() const
{
    return m_state->names;
}

bool MdbTableRows::next(MdbAnswerWriter& out)
{
    State& s = *m_state;
    if (s.rowLimit >= 0 && s.rowsRead >= s.rowLimit)
        return false;
    if (!mdb_fetch_row(s.table)) {
        // libmdb passes over what it cannot make out of a page (a damaged row count among
        // them): a whole table read to its end has the rows its definition counts, or some
        // went missing without an error.
        if (!s.sql && qint64(s.rowsRead) != qint64(s.table->num_rows))
            throw AccessError(QStringLiteral("%1 rows read of the %2 the table counts")
                                  .arg(s.rowsRead)
                                  .arg(s.table->num_rows));
        return false;
    }
    ++s.rowsRead;
    int start = 0;
    size_t length = 0;
    if (mdb_find_row(s.mdb, int(s.table->cur_row) - 1, &start, &length) != 0)
        throw AccessError(QStringLiteral("row unreadable"));
    const int cracked = mdb_crack_row(s.table, start, length, s.fields.data());
    if (cracked < int(s.table->num_cols))
        throw AccessError(QStringLiteral("row unreadable"));
    out.row();
    for (int c : s.columns) {
        const auto* column =
            static_cast<const MdbColumn*>(g_ptr_array_index(s.table->columns, guint(c)));
        s.value(*column, s.fields[size_t(c)], out);
    }
    return true;
}

} // namespace lmx
