#include "access/JetTableAppender.h"

#include "access/AccessError.h"
#include "access/JetEntryOrder.h"
#include "access/JetIndexKey.h"
#include "access/JetIndexTree.h"
#include "access/MdbTableDefinition.h"
#include "platform/AtomicFile.h"
#include "platform/ByteReader.h"

#include <QDir>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>

namespace lmx {
namespace {

constexpr int kPageSize = 4096;
constexpr int kDataHeader = 14;      // row offset table starts here
constexpr int kMaxRowsPerPage = 255; // a row reference holds the row number in one byte
constexpr int kMaxRowLength = 4060;
constexpr int kOffsetMask = 0x1FFF;
constexpr std::uint32_t kBitsPerMapPage = (kPageSize - 4) * 8;
constexpr int kTypeText = 0x0A;
constexpr int kTypeBool = 0x01;
constexpr int kTypeLong = 0x04;
constexpr int kColumnBlock = 25;
constexpr int kIndexCountBlock = 12;   // per real index: 4 unknown, distinct keys, 4 unknown
constexpr int kRealIndexBlock = 52;    // columns, usage map, root page, flags
constexpr int kLogicalIndexBlock = 28; // number, real index, foreign-key data, kind
constexpr int kIndexColumnSlots = 10;
constexpr int kIndexUnique = 0x01;
constexpr int kIndexIgnoreNulls = 0x02;
constexpr int kIndexRequired = 0x08;
constexpr int kIndexKnownFlags = 0x80 | kIndexUnique | kIndexIgnoreNulls | kIndexRequired;
constexpr int kLogicalPrimaryKey = 1;
constexpr int kSortGeneral = 0x0409;
constexpr int kMaxCompressed = 1024;

// Reads inside a page; a structure reaching past it is a broken file.
std::uint16_t get16(const QByteArray& b, int at)
{
    bool ok = true;
    const std::uint16_t v = ByteReader(b).u16(at, ok);
    if (!ok)
        throw AccessError(QStringLiteral("structure outside its page"));
    return v;
}
std::uint32_t get32(const QByteArray& b, int at)
{
    bool ok = true;
    const std::uint32_t v = ByteReader(b).u32(at, ok);
    if (!ok)
        throw AccessError(QStringLiteral("structure outside its page"));
    return v;
}
void put16(QByteArray& b, int at, std::uint32_t v)
{
    qToLittleEndian<std::uint16_t>(std::uint16_t(v), b.data() + at);
}
void put32(QByteArray& b, int at, std::uint32_t v)
{
    qToLittleEndian<std::uint32_t>(v, b.data() + at);
}
void append16(QByteArray& b, std::uint32_t v)
{
    const char bytes[2] = {char(v & 0xFF), char((v >> 8) & 0xFF)};
    b.append(bytes, 2);
}

// Jet 4 text: the compressed form where the column allows it and it is unambiguous for
// every reader, else UCS-2.
QByteArray encodeText(QStringView text, bool compressible)
{
    bool oneByte = compressible && text.size() > 2 && text.size() <= kMaxCompressed;
    for (qsizetype i = 0; oneByte && i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        oneByte = c >= 0x01 && c <= 0xFF;
    }
    QByteArray out;
    if (oneByte) {
        out.reserve(text.size() + 2);
        out.append(char(0xFF));
        out.append(char(0xFE));
        for (QChar c : text)
            out.append(char(c.unicode()));
        return out;
    }
    out.resize(text.size() * 2);
    for (qsizetype i = 0; i < text.size(); ++i)
        qToLittleEndian<std::uint16_t>(text.at(i).unicode(), out.data() + 2 * i);
    return out;
}

} // namespace

JetTableAppender::JetTableAppender(const QString& databasePath, const QString& tableName,
                                   const MdbHelper& reader)
    : m_path(QFileInfo(databasePath).absoluteFilePath())
{
    const QFileInfo info(m_path);
    if (!info.isFile())
        throw AccessError(QStringLiteral("no such file"));
    m_header = JetHeader::read(m_path);
    if (!m_header.isJet4())
        throw AccessError(QStringLiteral("only Jet 4 databases are written"));
    if (m_header.encodingKey != 0)
        throw AccessError(QStringLiteral("the database is encrypted"));
    if (m_header.hasPassword)
        throw AccessError(QStringLiteral("the database has a password"));
    const QDir dir = info.dir();
    for (const QString& lock : {info.completeBaseName() + QStringLiteral(".ldb"),
                                info.completeBaseName() + QStringLiteral(".LDB")}) {
        if (dir.exists(lock))
            throw AccessError(QStringLiteral("the database is in use (%1)").arg(lock));
    }
    if (!info.isWritable() || !QFileInfo(dir.absolutePath()).isWritable())
        throw AccessError(QStringLiteral("the database cannot be written"));

    m_file.setFileName(m_path);
    if (!m_file.open(QIODevice::ReadOnly))
        throw AccessError(QStringLiteral("cannot open: %1").arg(m_file.errorString()));
    if (m_file.size() != m_header.fileLength || m_header.fileLength / kPageSize > 0x7FFFFF)
        throw AccessError(QStringLiteral("file length"));
    m_originalPages = std::uint32_t(m_header.fileLength / kPageSize);
    m_pageCount = m_originalPages;
    readDefinition(tableName, reader);

    QByteArray& first = page(1);
    if (std::uint8_t(first[0]) != 0x01)
        throw AccessError(QStringLiteral("page 1 is not the database map"));
    m_databaseMap = locateRow(1u << 8);
    chooseStartPage();
}

JetTableAppender::~JetTableAppender() = default;

// The definition, in the order of its parts: the header with its counts, a block of counts per
// real index, a block per column, the column names, a block per real index, a block per
// logical index (index names and the rest are not read).
void JetTableAppender::readDefinition(const QString& tableName, const MdbHelper& reader)
{
    // Libmdb finds the table and reads the column properties (in the database reader's
    // process); everything written is taken from the definition pages themselves.
    const MdbTableDefinition libmdb = MdbTableDefinition::read(m_path, tableName, reader);
    if (libmdb.columns.size() < size_t(kTextColumns))
        throw AccessError(QStringLiteral("fewer than 13 columns"));
    if (libmdb.validationRule)
        throw AccessError(QStringLiteral("the table has a validation rule"));
    m_tdefPage = libmdb.definitionPage;

    const QByteArray def = definitionBytes();
    const DefinitionHeader header = readHeader(def, libmdb);
    for (int c = 0; c < header.columns; ++c)
        m_columns.push_back(readColumn(def, header.columnsAt + c * kColumnBlock));
    std::stable_sort(m_columns.begin(), m_columns.end(),
                     [](const Column& a, const Column& b) { return a.number < b.number; });
    takeColumnProperties(libmdb);
    m_ownedMap = locateRow(header.ownedMap);
    m_freeMap = locateRow(header.freeMap);
    readIndexes(def, header);
}

// The definition page with its continuation pages appended from their byte 8 on.
QByteArray JetTableAppender::definitionBytes()
{
    QByteArray def = page(m_tdefPage);
    if (std::uint8_t(def[0]) != 0x02)
        throw AccessError(QStringLiteral("not a table definition page"));
    std::uint32_t next = get32(def, 4);
    for (int hops = 0; next != 0; ++hops) {
        if (hops > 64 || next >= m_originalPages)
            throw AccessError(QStringLiteral("table definition chain broken"));
        const QByteArray& more = page(next);
        if (std::uint8_t(more[0]) != 0x02)
            throw AccessError(QStringLiteral("table definition chain broken"));
        def.append(more.mid(8));
        next = get32(more, 4);
    }
    return def;
}

JetTableAppender::DefinitionHeader JetTableAppender::readHeader(const QByteArray& def,
                                                                const MdbTableDefinition& libmdb)
{
    if (std::uint8_t(def[40]) != 0x4E)
        throw AccessError(QStringLiteral("not a user table"));
    m_maxColumns = get16(def, 41);
    m_varSlots = get16(def, 43);
    const int columnCount = get16(def, 45);
    const std::uint32_t logicalIndexes = get32(def, 47);
    const std::uint32_t realIndexes = get32(def, 51);
    if (realIndexes > 1000 || logicalIndexes > 1000 || realIndexes != libmdb.realIndexes ||
        logicalIndexes != libmdb.logicalIndexes)
        throw AccessError(QStringLiteral("index counts disagree"));
    if (columnCount != int(libmdb.columns.size()) || m_maxColumns < columnCount ||
        m_maxColumns > 4096)
        throw AccessError(QStringLiteral("column counts disagree"));
    // The last number handed out; each new row takes the next one.
    m_autoNumber = get32(def, 20);
    DefinitionHeader header;
    header.columns = columnCount;
    header.realIndexes = int(realIndexes);
    header.logicalIndexes = int(logicalIndexes);
    header.columnsAt = 63 + kIndexCountBlock * header.realIndexes;
    header.ownedMap = get32(def, 55);
    header.freeMap = get32(def, 59);
    return header;
}

JetTableAppender::Column JetTableAppender::readColumn(const QByteArray& def, int at)
{
    if (at + kColumnBlock > def.size())
        throw AccessError(QStringLiteral("column block outside the definition"));
    Column col;
    col.type = std::uint8_t(def[at]);
    col.number = get16(def, at + 5);
    col.varSlot = get16(def, at + 7);
    const int flags = std::uint8_t(def[at + 15]);
    col.fixed = flags & 0x01;
    if (flags & 0x40)
        throw AccessError(QStringLiteral("the table has a GUID autonumber column"));
    col.autoNumber = flags & 0x04;
    col.compressible = std::uint8_t(def[at + 16]) & 0x01;
    col.fixedOffset = get16(def, at + 21);
    // The "General" order of Access 2000-2007: sort order 1033, version 0.
    col.generalLegacySort = get16(def, at + 11) == kSortGeneral &&
                            std::uint8_t(def[at + 13]) == 0 && std::uint8_t(def[at + 14]) == 0;
    col.length = get16(def, at + 23);
    if (col.autoNumber &&
        (col.type != kTypeLong || !col.fixed || col.length != 4 || m_hasAutoNumber))
        throw AccessError(QStringLiteral("unexpected autonumber column"));
    m_hasAutoNumber = m_hasAutoNumber || col.autoNumber;
    if (col.number >= m_maxColumns)
        throw AccessError(QStringLiteral("column number out of range"));
    return col;
}

// What libmdb read of the columns (in column number order, as m_columns now is), and the
// refusals that need it; the row's layout follows.
void JetTableAppender::takeColumnProperties(const MdbTableDefinition& libmdb)
{
    for (size_t c = 0; c < m_columns.size(); ++c) {
        Column& col = m_columns[c];
        const MdbTableDefinition::Column& mc = libmdb.columns[c];
        const int number = int(c) + 1;
        if (col.type != mc.type)
            throw AccessError(QStringLiteral("column order disagrees with libmdb"));
        col.required = mc.required;
        if (c < size_t(kTextColumns) && (col.type != kTypeText || col.fixed || col.length < 2))
            throw AccessError(QStringLiteral("column %1 is not text").arg(number));
        if (mc.validationRule)
            throw AccessError(QStringLiteral("column %1 has a validation rule").arg(number));
        // Columns after the 13th receive no value: Jet would apply defaults and refuse NULL.
        if (c >= size_t(kTextColumns) && !col.autoNumber && (col.required || mc.defaultValue))
            throw AccessError(QStringLiteral("column %1 needs a value").arg(number));
        if (col.fixed && col.type != kTypeBool)
            m_fixedLength = std::max(m_fixedLength, col.fixedOffset + col.length);
        else if (!col.fixed)
            m_varSlots = std::max(m_varSlots, col.varSlot + 1);
    }
    if (m_fixedLength > kMaxRowLength)
        throw AccessError(QStringLiteral("fixed area too long"));
}

void JetTableAppender::readIndexes(const QByteArray& def, const DefinitionHeader& header)
{
    if (header.realIndexes == 0 && header.logicalIndexes == 0)
        return;
    if (header.columnsAt > kPageSize)
        throw AccessError(QStringLiteral("index counts beyond the first definition page"));
    int realAt = header.columnsAt + kColumnBlock * header.columns;
    for (int c = 0; c < header.columns; ++c)
        realAt += 2 + get16(def, realAt); // the column names
    const int logicalAt = realAt + kRealIndexBlock * header.realIndexes;
    if (logicalAt + kLogicalIndexBlock * header.logicalIndexes > def.size())
        throw AccessError(QStringLiteral("index definitions outside the table definition"));

    const std::vector<bool> primary = primaryKeys(def, logicalAt, header);
    for (int i = 0; i < header.realIndexes; ++i) {
        Index index = readRealIndex(def, realAt + kRealIndexBlock * i, i, primary[size_t(i)]);
        readTree(index);
        m_indexes.push_back(std::move(index));
    }
}

// Which real indexes a logical index makes the primary key; the logical indexes refused.
std::vector<bool> JetTableAppender::primaryKeys(const QByteArray& def, int logicalAt,
                                                const DefinitionHeader& header) const
{
    std::vector<bool> primary(size_t(header.realIndexes), false);
    for (int i = 0; i < header.logicalIndexes; ++i) {
        const int l = logicalAt + kLogicalIndexBlock * i;
        const std::uint32_t real = get32(def, l + 8);
        const std::uint32_t related = get32(def, l + 13);
        const int kind = std::uint8_t(def[l + 23]);
        if (real >= std::uint32_t(header.realIndexes))
            throw AccessError(QStringLiteral("logical index without its data"));
        // A foreign key would have to be checked against the other table.
        if (related != 0xFFFFFFFFu || (kind != 0 && kind != kLogicalPrimaryKey))
            throw AccessError(QStringLiteral("the table has a foreign key"));
        if (kind == kLogicalPrimaryKey)
            primary[real] = true;
    }
    return primary;
}

// Real index `number`, whose block is at r: its columns, flags, usage map and root.
JetTableAppender::Index JetTableAppender::readRealIndex(const QByteArray& def, int r, int number,
                                                        bool primary)
{
    Index index;
    index.number = number;
    for (int k = 0; k < kIndexColumnSlots; ++k) {
        const int column = std::int16_t(get16(def, r + 4 + 3 * k));
        const int order = std::uint8_t(def[r + 6 + 3 * k]);
        if (column == -1)
            continue;
        auto col = std::find_if(m_columns.begin(), m_columns.end(),
                                [&](const Column& c) { return c.number == column; });
        if (col == m_columns.end())
            throw AccessError(QStringLiteral("index on a missing column"));
        const size_t position = size_t(col - m_columns.begin());
        // Only the text columns and the autonumber get values; every other column is
        // NULL (or No) in the new rows, whatever its type.
        if (position < size_t(kTextColumns) && !col->generalLegacySort)
            throw AccessError(QStringLiteral("index on text in an unsupported sort order"));
        index.columns.push_back({position, (order & 0x01) != 0});
    }
    if (index.columns.empty())
        throw AccessError(QStringLiteral("index without columns"));
    const int flags = std::uint8_t(def[r + 46]);
    if (flags & ~kIndexKnownFlags)
        throw AccessError(QStringLiteral("index with unknown flags"));
    index.unique = primary || (flags & kIndexUnique);
    index.required = primary || (flags & kIndexRequired);
    index.ignoreNulls = flags & kIndexIgnoreNulls;
    index.ownedMap = locateRow(get32(def, r + 34));
    index.root = get32(def, r + 38);
    if (index.root == 0 || index.root >= m_originalPages)
        throw AccessError(QStringLiteral("index root outside the file"));
    index.uniqueKeys = get32(def, 63 + kIndexCountBlock * number + 4);
    return index;
}

// The entries of the index's tree, every page of it owned by the index.
void JetTableAppender::readTree(Index& index)
{
    JetIndexTree::Read tree = JetIndexTree::read(
        [this](std::uint32_t p) -> const QByteArray& {
            if (p >= m_originalPages)
                throw AccessError(QStringLiteral("index page past the end of the file"));
            return page(p);
        },
        index.root, m_tdefPage);
    for (std::uint32_t p : tree.pages)
        if (!mapContains(index.ownedMap, p))
            throw AccessError(QStringLiteral("index page %1 not owned by its index").arg(p));
    index.entries = std::move(tree.entries);
    index.existingEntries = index.entries.size();
    index.pages = std::move(tree.pages);
    if (index.unique)
        for (size_t e = 0; e < index.existingEntries; ++e)
            index.uniqueKeySet.insert(index.entries, e);
}

QByteArray& JetTableAppender::page(std::uint32_t number)
{
    auto it = m_pages.find(number);
    if (it != m_pages.end())
        return it->second;
    if (number >= m_originalPages)
        throw AccessError(QStringLiteral("page %1 past the end of the file").arg(number));
    QByteArray bytes(kPageSize, '\0');
    if (!m_file.seek(qint64(number) * kPageSize) ||
        m_file.read(bytes.data(), kPageSize) != kPageSize)
        throw AccessError(QStringLiteral("cannot read page %1").arg(number));
    return m_pages.emplace(number, std::move(bytes)).first->second;
}

JetTableAppender::MapLocation JetTableAppender::locateRow(std::uint32_t reference)
{
    const std::uint32_t p = reference >> 8;
    const int row = int(reference & 0xFF);
    if (p == 0 || p >= m_pageCount)
        throw AccessError(QStringLiteral("usage map reference outside the file"));
    const QByteArray& b = page(p);
    if (std::uint8_t(b[0]) != 0x01)
        throw AccessError(QStringLiteral("usage map not on a data page"));
    const int rows = get16(b, 12);
    if (row >= rows || kDataHeader + 2 * rows > kPageSize)
        throw AccessError(QStringLiteral("usage map row missing"));
    const int start = get16(b, kDataHeader + 2 * row) & kOffsetMask;
    const int end = row == 0 ? kPageSize : get16(b, kDataHeader + 2 * (row - 1)) & kOffsetMask;
    if (start < kDataHeader + 2 * rows || end > kPageSize || end - start < 5)
        throw AccessError(QStringLiteral("usage map row malformed"));
    return {p, start, end - start};
}

std::vector<std::uint32_t> JetTableAppender::mapPages(const MapLocation& map)
{
    std::vector<std::uint32_t> out;
    const QByteArray& b = page(map.page);
    const int type = std::uint8_t(b[map.offset]);
    if (type == 0) {
        const std::uint32_t start = get32(b, map.offset + 1);
        for (int i = 0; i < (map.length - 5) * 8; ++i)
            if (std::uint8_t(b[map.offset + 5 + i / 8]) & (1 << (i % 8)))
                out.push_back(start + std::uint32_t(i));
        return out;
    }
    if (type != 1)
        throw AccessError(QStringLiteral("unknown usage map type"));
    for (int k = 0; k < (map.length - 1) / 4; ++k) {
        const std::uint32_t bitmapPage = get32(b, map.offset + 1 + 4 * k);
        if (bitmapPage == 0)
            continue;
        const QByteArray& bits = page(bitmapPage);
        if (std::uint8_t(bits[0]) != 0x05)
            throw AccessError(QStringLiteral("usage bitmap page of the wrong type"));
        for (std::uint32_t i = 0; i < kBitsPerMapPage; ++i)
            if (std::uint8_t(bits[int(4 + i / 8)]) & (1 << (i % 8)))
                out.push_back(std::uint32_t(k) * kBitsPerMapPage + i);
    }
    return out;
}

bool JetTableAppender::mapContains(const MapLocation& map, std::uint32_t p)
{
    const QByteArray& b = page(map.page);
    if (std::uint8_t(b[map.offset]) == 0) {
        const std::uint32_t start = get32(b, map.offset + 1);
        const std::uint32_t bits = std::uint32_t(map.length - 5) * 8;
        return p >= start && p - start < bits &&
               (std::uint8_t(b[map.offset + 5 + int((p - start) / 8)]) & (1 << ((p - start) % 8)));
    }
    const std::uint32_t k = p / kBitsPerMapPage;
    if (int(k) >= (map.length - 1) / 4)
        return false;
    const std::uint32_t bitmapPage = get32(b, map.offset + 1 + 4 * int(k));
    if (bitmapPage == 0)
        return false;
    const QByteArray& bits = page(bitmapPage);
    const std::uint32_t i = p % kBitsPerMapPage;
    return std::uint8_t(bits[int(4 + i / 8)]) & (1 << (i % 8));
}

// Owned and free maps: a set bit lists the page. The database map: a set bit means free, and
// "set" here marks the page as used.
void JetTableAppender::mapSet(const MapLocation& map, std::uint32_t p, MapKind kind)
{
    const bool database = kind == MapKind::Database;
    auto setBit = [&](QByteArray& b, int byteAt, std::uint32_t bit) {
        const auto mask = std::uint8_t(1u << (bit % 8));
        auto& byte = reinterpret_cast<std::uint8_t&>(b.data()[byteAt + int(bit / 8)]);
        byte = database ? std::uint8_t(byte & ~mask) : std::uint8_t(byte | mask);
    };
    const int type = std::uint8_t(page(map.page)[map.offset]);
    const std::uint32_t windowBits = std::uint32_t(map.length - 5) * 8;
    if (type == 0) {
        const std::uint32_t bits = windowBits;
        QByteArray& b = page(map.page);
        const std::uint32_t start = get32(b, map.offset + 1);
        if (p >= start && p - start < bits) {
            setBit(b, map.offset + 5, p - start);
            return;
        }
        if (database) {
            // Pages below the window count as used. Above it, move the window so that p sits
            // about in its middle; newly covered pages are used when they exist, free when not.
            if (p < start)
                return;
            const std::uint32_t newStart = (p - bits / 2) & ~7u;
            QByteArray bitmap(int(bits / 8), '\0');
            for (std::uint32_t i = 0; i < bits; ++i) {
                const std::uint32_t q = newStart + i;
                bool isFree = false;
                if (q >= start && q - start < bits)
                    isFree = std::uint8_t(b[map.offset + 5 + int((q - start) / 8)]) &
                             (1 << ((q - start) % 8));
                else
                    isFree = q > p;
                if (isFree)
                    bitmap[int(i / 8)] = char(std::uint8_t(bitmap[int(i / 8)]) | (1 << (i % 8)));
            }
            put32(b, map.offset + 1, newStart);
            std::copy(bitmap.cbegin(), bitmap.cend(), b.begin() + map.offset + 5);
            setBit(b, map.offset + 5, p - newStart);
            return;
        }
        std::vector<std::uint32_t> listed = mapPages(map);
        listed.push_back(p);
        const std::uint32_t lowest = *std::min_element(listed.begin(), listed.end()) & ~7u;
        const std::uint32_t highest = *std::max_element(listed.begin(), listed.end());
        if (highest - lowest < bits) {
            put32(b, map.offset + 1, lowest);
            std::fill(b.begin() + map.offset + 5, b.begin() + map.offset + map.length, '\0');
            for (std::uint32_t q : listed)
                setBit(b, map.offset + 5, q - lowest);
            return;
        }
        if (kind == MapKind::Free)
            return; // leaving a page out of the free-space map costs only space
        // The owned-pages map outgrew its window: turn it into a map of bitmap pages.
        b[map.offset] = char(1);
        std::fill(b.begin() + map.offset + 1, b.begin() + map.offset + map.length, '\0');
        for (std::uint32_t q : listed)
            mapSet(map, q, kind);
        return;
    }
    if (type != 1)
        throw AccessError(QStringLiteral("unknown usage map type"));
    const std::uint32_t k = p / kBitsPerMapPage;
    if (int(k) >= (map.length - 1) / 4)
        throw AccessError(QStringLiteral("page beyond the usage map"));
    std::uint32_t bitmapPage = get32(page(map.page), map.offset + 1 + 4 * int(k));
    if (bitmapPage == 0) {
        if (kind == MapKind::Free)
            return;
        if (database)
            throw AccessError(QStringLiteral("the database map needs a new bitmap page"));
        bitmapPage = allocatePage();
        QByteArray& fresh = page(bitmapPage);
        fresh[0] = char(0x05);
        fresh[1] = char(0x01);
        put32(page(map.page), map.offset + 1 + 4 * int(k), bitmapPage);
    }
    QByteArray& bitmap = page(bitmapPage);
    if (std::uint8_t(bitmap[0]) != 0x05)
        throw AccessError(QStringLiteral("usage bitmap page of the wrong type"));
    setBit(bitmap, 4, p % kBitsPerMapPage);
}

void JetTableAppender::mapClear(const MapLocation& map, std::uint32_t p)
{
    if (!mapContains(map, p))
        return;
    const QByteArray& b = page(map.page);
    if (std::uint8_t(b[map.offset]) == 0) {
        const std::uint32_t bit = p - get32(b, map.offset + 1);
        QByteArray& w = page(map.page);
        w[map.offset + 5 + int(bit / 8)] =
            char(std::uint8_t(w[map.offset + 5 + int(bit / 8)]) & ~(1u << (bit % 8)));
        return;
    }
    const std::uint32_t bitmapPage = get32(b, map.offset + 1 + 4 * int(p / kBitsPerMapPage));
    QByteArray& bits = page(bitmapPage);
    const std::uint32_t i = p % kBitsPerMapPage;
    bits[int(4 + i / 8)] = char(std::uint8_t(bits[int(4 + i / 8)]) & ~(1u << (i % 8)));
}

std::uint32_t JetTableAppender::allocatePage()
{
    // Always at the end of the file, never a page the database map calls free.
    if (m_pageCount >= 0x7FFFFF)
        throw AccessError(QStringLiteral("the database is full"));
    const std::uint32_t p = m_pageCount++;
    m_pages.emplace(p, QByteArray(kPageSize, '\0'));
    mapSet(m_databaseMap, p, MapKind::Database);
    return p;
}

std::uint32_t JetTableAppender::newDataPage()
{
    const std::uint32_t p = allocatePage();
    QByteArray& b = page(p);
    b[0] = char(0x01);
    b[1] = char(0x01);
    put16(b, 2, kPageSize - kDataHeader);
    put32(b, 4, m_tdefPage);
    mapSet(m_ownedMap, p, MapKind::Owned);
    mapSet(m_freeMap, p, MapKind::Free);
    return p;
}

// Free bytes of a data page of this table, or -1 when it is not one or its header and row
// table disagree (such a page is left alone).
int JetTableAppender::pageFreeSpace(std::uint32_t p)
{
    const QByteArray& b = page(p);
    if (std::uint8_t(b[0]) != 0x01 || get32(b, 4) != m_tdefPage)
        return -1;
    const int rows = get16(b, 12);
    if (rows >= kMaxRowsPerPage || kDataHeader + 2 * rows > kPageSize)
        return -1;
    int lowest = kPageSize;
    for (int i = 0; i < rows; ++i)
        lowest = std::min(lowest, get16(b, kDataHeader + 2 * i) & kOffsetMask);
    const int free = lowest - (kDataHeader + 2 * rows);
    if (free < 0 || free != get16(b, 2))
        return -1;
    return free;
}

void JetTableAppender::chooseStartPage()
{
    // The last owned page that the free-space map still lists and that has room.
    const std::vector<std::uint32_t> owned = mapPages(m_ownedMap);
    for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
        if (*it >= m_originalPages)
            throw AccessError(QStringLiteral("table page past the end of the file"));
        if (mapContains(m_freeMap, *it) && pageFreeSpace(*it) > 0) {
            m_currentPage = *it;
            return;
        }
    }
}

// The texts as they are stored: cut to their columns.
// Views of the values, which outlive them: no copy, no count of references.
JetTableAppender::Texts JetTableAppender::storedTexts(const Values& values) const
{
    Texts out;
    for (int c = 0; c < kTextColumns; ++c) {
        QStringView text = values[size_t(c)];
        // A leading U+FEFF would read as the compressed-text marker.
        while (text.startsWith(QChar(0xFEFF)))
            text = text.mid(1);
        const qsizetype limit = m_columns[size_t(c)].length / 2;
        if (text.size() > limit) {
            qsizetype cut = limit;
            if (cut > 0 && text.at(cut - 1).isHighSurrogate())
                --cut;
            text.truncate(cut);
        }
        out[size_t(c)] = text;
    }
    return out;
}

QByteArray JetTableAppender::buildRow(const Texts& texts, std::uint32_t autoNumber,
                                      bool& rejected) const
{
    rejected = false;
    std::vector<QByteArray> data(m_columns.size());
    std::vector<bool> present(m_columns.size(), false);
    for (int c = 0; c < kTextColumns; ++c) {
        const QStringView text = texts[size_t(c)];
        const Column& col = m_columns[size_t(c)];
        if (text.isEmpty()) {
            if (col.required)
                rejected = true;
            continue;
        }
        data[size_t(c)] = encodeText(text, col.compressible);
        present[size_t(c)] = true;
    }
    if (rejected)
        return {};

    // Its length exactly: a larger block, of a kilobyte or more, costs malloc a sweep of the
    // small blocks freed before it.
    qsizetype length = 2 + m_fixedLength + (m_maxColumns + 7) / 8;
    if (m_varSlots > 0)
        length += 2 * (m_varSlots + 2);
    for (const QByteArray& bytes : data)
        length += bytes.size();
    QByteArray row;
    row.reserve(length);
    append16(row, std::uint32_t(m_maxColumns));
    row.append(QByteArray(m_fixedLength, '\0'));
    for (size_t c = 0; c < m_columns.size(); ++c) {
        if (m_columns[c].autoNumber) {
            qToLittleEndian<std::uint32_t>(autoNumber, row.data() + 2 + m_columns[c].fixedOffset);
            present[c] = true;
        }
    }
    if (m_varSlots > 0) {
        std::vector<int> bySlot(size_t(m_varSlots), -1);
        for (size_t c = 0; c < m_columns.size(); ++c)
            if (!m_columns[c].fixed)
                bySlot[size_t(m_columns[c].varSlot)] = int(c);
        std::vector<int> offsets(size_t(m_varSlots), 0);
        for (int s = 0; s < m_varSlots; ++s) {
            offsets[size_t(s)] = int(row.size());
            const int c = bySlot[size_t(s)];
            if (c >= 0 && present[size_t(c)])
                row.append(data[size_t(c)]);
        }
        append16(row, std::uint32_t(row.size())); // end of the variable data
        for (int s = m_varSlots - 1; s >= 0; --s)
            append16(row, std::uint32_t(offsets[size_t(s)]));
        append16(row, std::uint32_t(m_varSlots));
    }
    QByteArray mask((m_maxColumns + 7) / 8, '\0');
    for (size_t c = 0; c < m_columns.size(); ++c)
        if (present[c])
            mask[m_columns[c].number / 8] = char(std::uint8_t(mask[m_columns[c].number / 8]) |
                                                 (1 << (m_columns[c].number % 8)));
    row.append(mask);
    if (row.size() > kMaxRowLength)
        rejected = true;
    return row;
}

bool JetTableAppender::append(const Values& values)
{
    if (m_committed)
        throw AccessError(QStringLiteral("already written"));
    bool rejected = false;
    if (m_hasAutoNumber && m_autoNumber >= 0x7FFFFFFF)
        throw AccessError(QStringLiteral("the autonumber is exhausted"));
    const Texts texts = storedTexts(values);
    // Every index takes the row, or none does: the checks come before anything is placed.
    // Each key is encoded at the end of its index's entries, and becomes an entry only once
    // the row has its place.
    const auto refuse = [&](int& counter) {
        for (Index& index : m_indexes)
            index.entries.dropEncoded();
        ++m_rowsRejected;
        ++counter;
        return false;
    };
    // The keys before the row: the slots of the unique ones are on their way from memory
    // while the row is built.
    // The unique ones are hashed once all are encoded: a key's bytes read back right after
    // they were written wait for the stores to reach the cache.
    for (Index& index : m_indexes) {
        index.entering = false;
        index.encodable = encodeKey(index, texts, m_autoNumber + 1, index.nullColumns);
    }
    for (Index& index : m_indexes)
        if (index.encodable && index.unique)
            index.uniqueKeySet.prefetch(index.entries.encoded());
    const QByteArray row = buildRow(texts, m_autoNumber + 1, rejected);
    if (rejected) {
        int rejectedOnly = 0;
        return refuse(rejectedOnly);
    }
    for (Index& index : m_indexes) {
        // A key the sort order has no codes for is refused like a key the table holds.
        if (!index.encodable)
            return refuse(m_rowsRefusedDuplicate);
        const bool allNull = index.nullColumns == int(index.columns.size());
        if (index.ignoreNulls && allNull) {
            index.entries.dropEncoded();
            continue;
        }
        if (index.nullColumns > 0 && index.required)
            return refuse(m_rowsRefusedNull);
        if (index.unique && !allNull &&
            index.uniqueKeySet.contains(index.entries, index.entries.encoded()))
            return refuse(m_rowsRefusedDuplicate);
        index.entering = true;
    }
    const int length = int(row.size());
    if (m_currentPage == 0 || pageFreeSpace(m_currentPage) < length + 2) {
        if (m_currentPage != 0)
            mapClear(m_freeMap, m_currentPage); // full for rows like these
        m_currentPage = newDataPage();
    }
    QByteArray& b = page(m_currentPage);
    const int rows = get16(b, 12);
    int lowest = kPageSize;
    for (int i = 0; i < rows; ++i)
        lowest = std::min(lowest, get16(b, kDataHeader + 2 * i) & kOffsetMask);
    const int start = lowest - length;
    std::copy(row.cbegin(), row.cend(), b.begin() + start);
    put16(b, kDataHeader + 2 * rows, std::uint32_t(start));
    put16(b, 12, std::uint32_t(rows + 1));
    put16(b, 2, std::uint32_t(start - (kDataHeader + 2 * (rows + 1))));
    for (Index& index : m_indexes) {
        if (!index.entering)
            continue;
        const QByteArrayView key = index.entries.encoded();
        index.entries.addEncoded(m_currentPage, std::uint8_t(rows));
        if (index.unique)
            index.uniqueKeySet.insert(index.entries, index.entries.size() - 1, key);
    }
    ++m_rowsAppended;
    if (m_hasAutoNumber)
        ++m_autoNumber;
    return true;
}

void JetTableAppender::reserveRows(qsizetype rows)
{
    // A guess of the key bytes per row; a wrong one costs only a reallocation.
    constexpr qsizetype kKeyBytes = 32;
    const qsizetype limited = std::clamp<qsizetype>(rows, 0, 1 << 20);
    for (Index& index : m_indexes) {
        const qsizetype bytes = index.entries.bytes().size() + limited * kKeyBytes;
        index.entries.reserve(index.entries.size() + size_t(limited), bytes);
        if (index.unique)
            index.uniqueKeySet.reserve(index.entries.size() + size_t(limited));
    }
}

void JetTableAppender::commit()
{
    if (m_committed)
        throw AccessError(QStringLiteral("already written"));
    m_committed = true;
    writeIndexes();
    QByteArray& tdef = page(m_tdefPage);
    put32(tdef, 16, get32(tdef, 16) + std::uint32_t(m_rowsAppended));
    if (m_hasAutoNumber)
        put32(tdef, 20, m_autoNumber);

    // The copy replaces the database only once every page of it is on disk.
    AtomicFile out(m_path);
    const auto failure = [&out](const QString& what) {
        return AccessError(what.arg(out.errorString()), out.outOfSpace()
                                                            ? AccessError::Kind::OutOfSpace
                                                            : AccessError::Kind::Connection);
    };
    if (!out.open())
        throw failure(QStringLiteral("cannot write beside the database: %1"));
    // Pages go out in runs of up to a megabyte, the untouched ones read from the original.
    constexpr std::uint32_t chunkPages = 256;
    QByteArray chunk;
    chunk.reserve(qsizetype(chunkPages) * kPageSize);
    const auto flush = [&] {
        if (!out.write(chunk))
            throw failure(QStringLiteral("write failed: %1"));
        chunk.clear();
    };
    for (std::uint32_t p = 0; p < m_pageCount;) {
        if (chunk.size() >= qsizetype(chunkPages) * kPageSize)
            flush();
        auto cached = m_pages.find(p);
        if (cached != m_pages.end()) {
            chunk.append(cached->second);
            ++p;
            continue;
        }
        std::uint32_t end = p + 1;
        while (end < m_originalPages && end - p < chunkPages && m_pages.find(end) == m_pages.end())
            ++end;
        const qsizetype at = chunk.size();
        chunk.resize(at + qsizetype(end - p) * kPageSize);
        if (!m_file.seek(qint64(p) * kPageSize) ||
            m_file.read(chunk.data() + at, chunk.size() - at) != chunk.size() - at)
            throw AccessError(QStringLiteral("cannot read the original"));
        p = end;
    }
    flush();
    if (!out.commit())
        throw failure(QStringLiteral("cannot replace the database: %1"));
}

bool JetTableAppender::encodeKey(Index& index, const Texts& texts, std::uint32_t autoNumber,
                                 int& nullColumns) const
{
    QByteArray& key = index.entries.bytes();
    nullColumns = 0;
    for (const IndexColumn& ic : index.columns) {
        const Column& col = m_columns[ic.column];
        if (ic.column < size_t(kTextColumns) && !texts[ic.column].isEmpty()) {
            if (!JetIndexKey::appendText(key, texts[ic.column], ic.ascending))
                return false;
        } else if (col.autoNumber) {
            key.append(JetIndexKey::longInteger(std::int32_t(autoNumber), ic.ascending));
        } else if (col.type == kTypeBool) {
            key.append(JetIndexKey::yesNo(false, ic.ascending)); // a new row says No
        } else {
            key.append(JetIndexKey::null(ic.ascending));
            ++nullColumns;
        }
    }
    return true;
}

void JetTableAppender::writeIndexes()
{
    JetEntryOrder added;
    std::vector<std::uint32_t> order;
    for (Index& index : m_indexes) {
        const JetIndexKeys& entries = index.entries;
        if (entries.size() == index.existingEntries)
            continue;
        // One sort of the new entries, one merge with those of the tree. A key new to the
        // index counts once: the first of its run among the new entries, when no entry of the
        // tree beside it has the same key.
        added.sort(entries, index.existingEntries);
        order.clear();
        order.reserve(entries.size());
        size_t fromTree = 0;
        for (size_t k = 0; k < added.entries().size(); ++k) {
            const std::uint32_t e = added.entries()[k];
            while (fromTree < index.existingEntries && entries.less(fromTree, e))
                order.push_back(std::uint32_t(fromTree++));
            if (!added.repeatsKey(k)) {
                const bool inTree =
                    (fromTree > 0 && entries.key(fromTree - 1) == entries.key(e)) ||
                    (fromTree < index.existingEntries && entries.key(fromTree) == entries.key(e));
                if (!inTree)
                    ++index.uniqueKeys;
            }
            order.push_back(e);
        }
        while (fromTree < index.existingEntries)
            order.push_back(std::uint32_t(fromTree++));

        std::vector<std::uint32_t> unused;
        JetIndexTree::write(
            entries, order, index.root, m_tdefPage, index.pages,
            [&] {
                const std::uint32_t p = allocatePage();
                mapSet(index.ownedMap, p, MapKind::Owned);
                return p;
            },
            [&](std::uint32_t p) -> QByteArray& { return page(p); }, unused);
        // Pages the smaller tree no longer needs go back to the database.
        for (std::uint32_t p : unused) {
            page(p).fill('\0');
            mapClear(index.ownedMap, p);
            markFree(p);
        }
        put32(page(m_tdefPage), 63 + kIndexCountBlock * index.number + 4, index.uniqueKeys);
    }
}

void JetTableAppender::markFree(std::uint32_t p)
{
    // A set bit of the database map means free; pages below its window stay used.
    const QByteArray& b = page(m_databaseMap.page);
    const int at = m_databaseMap.offset;
    if (std::uint8_t(b[at]) == 0) {
        const std::uint32_t start = get32(b, at + 1);
        const std::uint32_t bits = std::uint32_t(m_databaseMap.length - 5) * 8;
        if (p < start || p - start >= bits)
            return;
        QByteArray& w = page(m_databaseMap.page);
        const int byteAt = at + 5 + int((p - start) / 8);
        w[byteAt] = char(std::uint8_t(w[byteAt]) | (1u << ((p - start) % 8)));
        return;
    }
    const std::uint32_t k = p / kBitsPerMapPage;
    if (int(k) >= (m_databaseMap.length - 1) / 4)
        return;
    const std::uint32_t bitmapPage = get32(b, at + 1 + 4 * int(k));
    if (bitmapPage == 0)
        return;
    QByteArray& bits = page(bitmapPage);
    const std::uint32_t i = p % kBitsPerMapPage;
    bits[int(4 + i / 8)] = char(std::uint8_t(bits[int(4 + i / 8)]) | (1u << (i % 8)));
}

} // namespace lmx
