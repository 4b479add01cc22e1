#include "AccessFixtures.h"
#include "ManyIndexTable.h"
#include "access/AccessError.h"
#include "access/AccessTableReader.h"
#include "access/JetIndexKey.h"
#include "access/JetIndexTree.h"
#include "access/JetTableAppender.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTest>
#include <QtEndian>

#include <algorithm>
#include <map>
#include <set>

using namespace lmx;
using namespace Qt::StringLiterals;

namespace {

const QLocale kRussian(QLocale::Russian, QLocale::Russia);

// A page check written from the format note, sharing nothing with the writer: walks one
// index from its root and reports the first thing a reader would trip over.
struct IndexWalk
{
    struct Leaf
    {
        QByteArray key;
        quint32 page;
        quint8 row;
    };
    // Empty when the index held together; otherwise the entries and counts below may cover just a
    // part of the tree.
    QString problem;
    std::vector<Leaf> leaves;
    // The root counts, so an index of a single leaf page has one level.
    int levels = 0;
    int pageCount = 0;
};

class FileIndexes
{
public:
    explicit FileIndexes(QByteArray file) : m_file(std::move(file)) {}

    quint16 u16(qsizetype at) const { return qFromLittleEndian<quint16>(m_file.constData() + at); }
    quint32 u32(qsizetype at) const { return qFromLittleEndian<quint32>(m_file.constData() + at); }
    quint8 u8(qsizetype at) const { return quint8(m_file.at(at)); }
    qsizetype pageAt(quint32 p) const { return qsizetype(p) * 4096; }
    qsizetype pageCount() const { return m_file.size() / 4096; }

    // The pages a usage map row lists (inline or through bitmap pages).
    std::set<quint32> mapPages(quint32 reference) const
    {
        // A reference packs a page number and, in its low byte, a row: 0x105 is row 5 of page 1.
        const qsizetype page = pageAt(reference >> 8);
        const int row = int(reference & 0xFF);
        const int start = u16(page + 14 + 2 * row) & 0x1FFF;
        // Rows are laid from the page end downwards, so row 0 ends at 4096 and each later row ends
        // where the one before it starts.
        const int end = row == 0 ? 4096 : u16(page + 14 + 2 * (row - 1)) & 0x1FFF;
        std::set<quint32> out;
        const qsizetype m = page + start;
        // Type 0 is the inline form: five bytes of type and first page, then the bits. A row of 69
        // bytes covers (69 - 5) * 8 = 512 pages.
        if (u8(m) == 0) {
            for (int i = 0; i < (end - start - 5) * 8; ++i)
                if (u8(m + 5 + i / 8) & (1 << (i % 8)))
                    out.insert(u32(m + 1) + quint32(i));
        } else {
            // The other form lists bitmap pages, each covering 4092 * 8 = 32736 pages after a
            // 4-byte header. A zero entry means no bitmap for that stretch, but the next entry
            // still counts from its own place: bit 10 under k = 1 is page 32746.
            for (int k = 0; k < (end - start - 1) / 4; ++k) {
                const quint32 bitmap = u32(m + 1 + 4 * k);
                for (int i = 0; bitmap && i < 4092 * 8; ++i)
                    if (u8(pageAt(bitmap) + 4 + i / 8) & (1 << (i % 8)))
                        out.insert(quint32(k) * 4092 * 8 + quint32(i));
            }
        }
        return out;
    }

    IndexWalk walk(quint32 root, quint32 tdef, quint32 ownedMap) const
    {
        IndexWalk w;
        const std::set<quint32> owned = mapPages(ownedMap);
        std::vector<std::vector<quint32>> byLevel;
        // Each page once: a tree whose pointers loop is reported, never walked for ever.
        std::set<quint32> visited;
        struct Last
        {
            QByteArray bytes; // key and row pointer of the last leaf entry below
        };
        std::function<Last(quint32, int, bool&)> visit = [&](quint32 p, int depth,
                                                             bool& ok) -> Last {
            const qsizetype b = pageAt(p);
            if (!ok || depth > 10 || (p + 1) * 4096 > quint32(m_file.size()) || !owned.count(p) ||
                (u8(b) != 3 && u8(b) != 4) || u32(b + 4) != tdef) {
                ok = false;
                w.problem = u"page %1 not a page of this index"_s.arg(p);
                return {};
            }
            if (!visited.insert(p).second) {
                ok = false;
                w.problem = u"page %1 reached twice"_s.arg(p);
                return {};
            }
            ++w.pageCount;
            if (int(byLevel.size()) <= depth)
                byLevel.resize(size_t(depth) + 1);
            byLevel[size_t(depth)].push_back(p);
            const bool leaf = u8(b) == 4;
            const int tail = int(u32(b + 20));
            std::vector<QByteArray> raw;
            QByteArray prefix;
            int last = 0;
            for (int bit = 0; bit < 453 * 8; ++bit) {
                if (!(u8(b + 27 + bit / 8) & (1 << (bit % 8))))
                    continue;
                QByteArray e = m_file.mid(b + 480 + last, bit - last);
                if (raw.empty())
                    prefix = e.left(u16(b + 24));
                else
                    e.prepend(prefix);
                raw.push_back(e);
                last = bit;
            }
            if (u16(b + 2) != 4096 - 480 - last) {
                ok = false;
                w.problem = u"free space of index page %1"_s.arg(p);
                return {};
            }
            if (leaf) {
                for (const QByteArray& e : raw) {
                    const qsizetype k = e.size() - 4;
                    w.leaves.push_back(
                        {e.left(k),
                         (quint32(u8_(e, k)) << 16) | (quint32(u8_(e, k + 1)) << 8) | u8_(e, k + 2),
                         quint8(e[k + 3])});
                }
                if (raw.empty() && depth > 0) {
                    ok = false;
                    w.problem = u"empty leaf %1 below the root"_s.arg(p);
                }
                return {raw.empty() ? QByteArray() : raw.back()};
            }
            // Every child but the last has an entry; the last is the tail, unless it is the
            // only one.
            if (raw.empty() || (raw.size() > 1 && tail == 0)) {
                ok = false;
                w.problem = u"node %1: child tail rule"_s.arg(p);
                return {};
            }
            Last lastBelow;
            for (const QByteArray& e : raw) {
                const quint32 child = qFromBigEndian<quint32>(e.constData() + e.size() - 4);
                lastBelow = visit(child, depth + 1, ok);
                if (ok && lastBelow.bytes != e.left(e.size() - 4)) {
                    ok = false;
                    w.problem = u"node %1: entry is not its child's last"_s.arg(p);
                }
            }
            if (tail != 0)
                lastBelow = visit(quint32(tail), depth + 1, ok);
            return lastBelow;
        };
        bool ok = true;
        visit(root, 0, ok);
        w.levels = int(byLevel.size());
        if (!ok)
            return w;
        // Leaves chained first to last in key order.
        const std::vector<quint32>& leafPages = byLevel.back();
        for (size_t i = 0; i < leafPages.size(); ++i) {
            const qsizetype b = pageAt(leafPages[i]);
            const quint32 prev = i == 0 ? 0 : leafPages[i - 1];
            const quint32 next = i + 1 == leafPages.size() ? 0 : leafPages[i + 1];
            if (u8(b) == 4 && (u32(b + 12) != prev || u32(b + 16) != next)) {
                w.problem = u"leaf chain at %1"_s.arg(leafPages[i]);
                return w;
            }
        }
        for (size_t i = 1; i < w.leaves.size(); ++i) {
            const auto& a = w.leaves[i - 1];
            const auto& c = w.leaves[i];
            if (std::tie(a.key, a.page, a.row) >= std::tie(c.key, c.page, c.row)) {
                w.problem = u"entries out of order at %1"_s.arg(i);
                return w;
            }
        }
        return w;
    }

private:
    // Through quint8 first, because a plain char may be signed and 0xA0 would turn into a huge
    // number when widened.
    static quint32 u8_(const QByteArray& b, qsizetype at) { return quint8(b.at(at)); }
    QByteArray m_file;
};

// The indexes of a table as the definition page gives them.
struct IndexDefinition
{
    quint32 root;
    quint32 ownedMap;
    quint32 distinctKeys;
    std::vector<int> columns;
    bool unique;
};

std::vector<IndexDefinition> indexesOf(const FileIndexes& f, quint32 tdef)
{
    const qsizetype d = f.pageAt(tdef);
    const int columns = f.u16(d + 45);
    const int real = int(f.u32(d + 51));
    qsizetype at = d + 63 + 12 * real + 25 * columns;
    for (int c = 0; c < columns; ++c)
        at += 2 + f.u16(at);
    std::vector<IndexDefinition> out;
    for (int i = 0; i < real; ++i, at += 52) {
        IndexDefinition def{f.u32(at + 38),
                            f.u32(at + 34),
                            f.u32(d + 63 + 12 * i + 4),
                            {},
                            (f.u8(at + 46) & 0x01) != 0};
        for (int k = 0; k < 10; ++k)
            if (qint16(f.u16(at + 4 + 3 * k)) != -1)
                def.columns.push_back(qint16(f.u16(at + 4 + 3 * k)));
        out.push_back(def);
    }
    return out;
}

std::vector<AccessRow> readRows(const QString& path, const QString& table, quint32* tdef)
{
    AccessTableReader reader(path, table, kRussian);
    *tdef = reader.definitionPage();
    std::vector<AccessRow> rows;
    AccessRow row;
    while (reader.next(row))
        rows.push_back(row);
    return rows;
}

// Checks every index of the table: consistent pages, one entry per row, the keys of the
// rows' values, the distinct-key count.
QString checkIndexes(const QString& path, const QString& table, int* levels = nullptr)
{
    quint32 tdef = 0;
    const std::vector<AccessRow> rows = readRows(path, table, &tdef);
    const FileIndexes f(test::fileBytes(path));
    for (const IndexDefinition& def : indexesOf(f, tdef)) {
        const IndexWalk w = f.walk(def.root, tdef, def.ownedMap);
        if (!w.problem.isEmpty())
            return w.problem;
        if (levels)
            *levels = std::max(*levels, w.levels);
        if (w.leaves.size() != rows.size())
            return u"%1 entries for %2 rows"_s.arg(w.leaves.size()).arg(rows.size());
        std::multiset<QByteArray> expected;
        std::multiset<QByteArray> found;
        std::set<std::pair<quint32, int>> pointers;
        std::set<QByteArray> valued; // keys of a unique index with a value, each once
        for (const AccessRow& row : rows) {
            QByteArray key;
            bool allNull = true;
            for (int c : def.columns) {
                const AccessValue& v = row[size_t(c)];
                allNull = allNull && !v;
                if (c == 13 && v) // the AutoNumber of AutoId
                    key += JetIndexKey::longInteger(v->toInt(), true);
                else
                    key += v ? JetIndexKey::text(*v, true) : JetIndexKey::null(true);
            }
            expected.insert(key);
            if (def.unique && !allNull && !valued.insert(key).second)
                return u"a unique index holds a key twice"_s;
        }
        for (const auto& leaf : w.leaves) {
            found.insert(leaf.key);
            if (!pointers.insert({leaf.page, leaf.row}).second)
                return u"two entries point to %1:%2"_s.arg(leaf.page).arg(leaf.row);
        }
        if (expected != found)
            return u"index keys differ from the rows' values"_s;
        const std::set<QByteArray> distinct(found.begin(), found.end());
        if (def.distinctKeys != distinct.size())
            return u"distinct-key count %1, keys %2"_s.arg(def.distinctKeys).arg(distinct.size());
    }
    return {};
}

// A lookup through the index as a database engine makes it: down from the root to the first
// leaf that may hold the key, then along the leaves while the key matches. Returns the first
// column's text of every row found, read from the row the entry points to.
QStringList lookup(const QString& path, quint32 tdef, const QString& value)
{
    const FileIndexes f(test::fileBytes(path));
    const IndexDefinition def = indexesOf(f, tdef).front();
    const QByteArray key = JetIndexKey::text(value, true);
    struct Parsed
    {
        bool leaf;
        quint32 next;
        quint32 tail;
        std::vector<QByteArray> entries;
    };
    auto parse = [&](quint32 p) {
        const qsizetype b = f.pageAt(p);
        Parsed out{f.u8(b) == 4, f.u32(b + 16), f.u32(b + 20), {}};
        const QByteArray page = test::fileBytes(path).mid(b, 4096);
        QByteArray prefix;
        int last = 0;
        for (int bit = 0; bit < 453 * 8; ++bit) {
            if (!(quint8(page[27 + bit / 8]) & (1 << (bit % 8))))
                continue;
            QByteArray e = page.mid(480 + last, bit - last);
            if (out.entries.empty())
                prefix = e.left(f.u16(b + 24));
            else
                e.prepend(prefix);
            out.entries.push_back(e);
            last = bit;
        }
        return out;
    };
    // No walk takes more steps than the file has pages: a looping tree ends the lookup.
    qsizetype steps = f.pageCount();
    quint32 p = def.root;
    Parsed page = parse(p);
    while (!page.leaf && --steps > 0) {
        quint32 child = page.tail;
        for (const QByteArray& e : page.entries) {
            if (e.left(e.size() - 8) >= key) {
                child = qFromBigEndian<quint32>(e.constData() + e.size() - 4);
                break;
            }
        }
        if (child == 0)
            child = qFromBigEndian<quint32>(page.entries.back().constData() +
                                            page.entries.back().size() - 4);
        page = parse(p = child);
    }
    QStringList found;
    for (bool more = true; more;) {
        for (const QByteArray& e : page.entries) {
            const QByteArray k = e.left(e.size() - 4);
            if (k < key)
                continue;
            if (k != key) {
                more = false;
                break;
            }
            const quint32 dataPage = (quint32(quint8(e[k.size()])) << 16) |
                                     (quint32(quint8(e[k.size() + 1])) << 8) |
                                     quint8(e[k.size() + 2]);
            const int row = quint8(e[k.size() + 3]);
            // The row's first variable-length column, F1 in these tables.
            const qsizetype b = f.pageAt(dataPage);
            const int start = f.u16(b + 14 + 2 * row) & 0x1FFF;
            const int end = row == 0 ? 4096 : f.u16(b + 14 + 2 * (row - 1)) & 0x1FFF;
            const int maskBytes = (f.u16(b + start) + 7) / 8;
            const qsizetype slots = b + end - maskBytes - 2;
            const int count = f.u16(slots);
            const int from = f.u16(slots - 2);
            const int to = count > 1 ? f.u16(slots - 4) : f.u16(slots - 2 - 2 * count);
            const QByteArray bytes = test::fileBytes(path).mid(b + start + from, to - from);
            if (bytes.startsWith("\xff\xfe"))
                found << QString::fromLatin1(bytes.mid(2));
            else
                found << QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()),
                                            bytes.size() / 2);
        }
        if (more && page.next != 0 && --steps > 0)
            page = parse(page.next);
        else
            more = false;
    }
    return found;
}

// The arguments are named by columns counted from 1, so f13 goes to v[12]; columns left out stay
// empty and are expected as NULL.
JetTableAppender::Values record(const QString& f1, const QString& f2 = QString(),
                                const QString& f13 = QString())
{
    JetTableAppender::Values v;
    v[0] = f1;
    v[1] = f2;
    v[11] = u"25.12.2026"_s;
    v[12] = f13;
    return v;
}

// Values like those of a photo archive; every 7th repeats an earlier name.
JetTableAppender::Values generated(int i)
{
    static const QStringList names = {u"Соловьёв Алёна"_s, u"Baker Laura"_s, u"Ёлкин"_s,
                                      u"ежевика"_s,        u"Zeta"_s,        u"apple"_s};
    // i = 1 and i = 7 both take names[1] and the number 1, which gives an index equal keys. Two
    // columns vary on their own: column 4 is empty in every third record, and i = 30 has the day 1
    // + 2, written 03.
    JetTableAppender::Values v =
        record(u"%1 %2"_s.arg(names[i % names.size()]).arg(i % 7 == 0 ? 1 : i), QString::number(i),
               u"/home/u/Фото/n%1.jpg"_s.arg(i));
    v[4] = i % 3 == 0 ? QString() : u"Сад %1"_s.arg(i % 11);
    v[11] = u"%1.07.2019"_s.arg(1 + i % 28, 2, 10, QChar(u'0'));
    return v;
}

} // namespace

class TestAccessIndex : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void textKeysAreTheStoredOnes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("key");
        // Leaf entries of export-indexed.mdb, without their row pointers.
        const std::pair<const char16_t*, const char*> rows[] = {
            {u"ёжик", "7f79367938793b7940011300"},
            {u"елка", "7f793679417940792f0100"},
            {u"Ёлка", "7f793679417940792f011300"},
            {u"Ель", "7f7936794179590100"},
            {u"жёлудь", "7f793879367941794d7933795901021300"},
            {u"ЯБЛОКО", "7f795c793079417946794079460100"},
            {u"Июль 2019", "7f793b795b79417959073a3638480100"},
            {u"Август 2019", "7f792f79317932794d7949794a073a3638480100"},
            {u"яблоко.jpg", "7f795c793079417946794079461c5b66550100"},
            {u"apple.png", "7f4a66665e511c6662550100"},
            {u"Apple.png", "7f4a66665e511c6662550100"},
            {u"Берёза.jpg", "7f79307936794879367939792f1c5b6655010202021300"},
            {u"Лес", "7f7941793679490100"},
            {u"сад", "7f7949792f79330100"},
        };
        for (const auto& [text, key] : rows)
            QTest::newRow(QString::fromUtf16(text).toUtf8().constData())
                << QString::fromUtf16(text) << QByteArray::fromHex(key);
    }
    void textKeysAreTheStoredOnes()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, key);
        QCOMPARE(JetIndexKey::text(text, true).toHex(), key.toHex());
        // Blanks at the end are not part of the key; a descending key is the inverse.
        QCOMPARE(JetIndexKey::text(text + u"  "_s, true), key);
        QByteArray descending = JetIndexKey::text(text, false);
        // The inverse starts with 80 for 7f. It has a closing 00 of its own after the inverted
        // bytes, so it is longer than the ascending key.
        QCOMPARE(descending.front(), char(0x80));
        QCOMPARE(descending.back(), '\0');
        for (qsizetype i = 1; i < key.size(); ++i)
            QCOMPARE(quint8(descending[i]), quint8(~quint8(key[i])));
    }

    void numberKeysSortLikeTheirValues()
    {
        // A flag byte, then the value high byte first with its sign bit turned over: 3 becomes
        // 80000003 and -1 becomes 7fffffff, which puts negative numbers first in a plain byte
        // comparison.
        QCOMPARE(JetIndexKey::longInteger(3, true).toHex(), QByteArray("7f80000003"));
        auto sorted = [](const std::vector<QByteArray>& keys, bool ascending) {
            for (size_t i = 1; i < keys.size(); ++i)
                if ((keys[i - 1] < keys[i]) != ascending)
                    return false;
            return true;
        };
        for (bool asc : {true, false}) {
            std::vector<QByteArray> l, s, c, d, f, b;
            for (qint32 v : {std::numeric_limits<qint32>::min(), -70000, -1, 0, 1, 255, 70000})
                l.push_back(JetIndexKey::longInteger(v, asc));
            for (qint16 v : {qint16(-32768), qint16(-2), qint16(0), qint16(7), qint16(32767)})
                s.push_back(JetIndexKey::integer(v, asc));
            for (qint64 v : {qint64(-52500), qint64(-1), qint64(0), qint64(12345600)})
                c.push_back(JetIndexKey::currency(v, asc));
            for (double v : {-1e300, -2.5, -0.001, 0.0, 0.001, 1.75, 44000.5, 1e300})
                d.push_back(JetIndexKey::doubleValue(v, asc));
            for (float v : {-3.5f, -0.25f, 0.0f, 0.25f, 7.0f})
                f.push_back(JetIndexKey::single(v, asc));
            for (quint8 v : {quint8(0), quint8(9), quint8(255)})
                b.push_back(JetIndexKey::byteValue(v, asc));
            QVERIFY2(sorted(l, asc) && sorted(s, asc) && sorted(c, asc), asc ? "asc" : "desc");
            QVERIFY2(sorted(d, asc) && sorted(f, asc) && sorted(b, asc), asc ? "asc" : "desc");
            // NULL comes first going up and last going down.
            QVERIFY((JetIndexKey::null(asc) < JetIndexKey::longInteger(0, asc)) == asc);
            QVERIFY(sorted({JetIndexKey::yesNo(true, asc), JetIndexKey::yesNo(false, asc)}, asc));
        }
        // 30.12.1899 12:00 after 30.12.1899, before 31.12.1899.
        QVERIFY(JetIndexKey::dateTime(0.0, true) < JetIndexKey::dateTime(0.5, true));
        QVERIFY(JetIndexKey::dateTime(0.5, true) < JetIndexKey::dateTime(1.0, true));
    }

    // The untouched fixture passes the check and holds what its README lists.
    void readsTheFixtureIndexes_data()
    {
        QTest::addColumn<QString>("table");
        for (const char* t : {"PkF1", "UniqueF13", "AutoId", "MultiCol", "BigIndexed", "Cyrillic"})
            QTest::newRow(t) << QString::fromLatin1(t);
    }
    void readsTheFixtureIndexes()
    {
        QFETCH(QString, table);
        QTemporaryDir dir;
        const QString path = test::copyAccessFixture(dir, u"export-indexed.mdb"_s);
        int levels = 0;
        const QString problem = checkIndexes(path, table, &levels);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QCOMPARE(levels, table == u"BigIndexed" ? 2 : 1);

        const FileIndexes f(test::fileBytes(path));
        quint32 tdef = 0;
        readRows(path, table, &tdef);
        const IndexDefinition def = indexesOf(f, tdef).front();
        const JetIndexTree::Read read = JetIndexTree::read(
            [&](quint32 p) -> const QByteArray& {
                static QByteArray page;
                page = test::fileBytes(path).mid(qsizetype(p) * 4096, 4096);
                return page;
            },
            def.root, tdef);
        const IndexWalk walk = f.walk(def.root, tdef, def.ownedMap);
        QCOMPARE(read.entries.size(), walk.leaves.size());
        for (size_t i = 0; i < walk.leaves.size(); ++i) {
            QCOMPARE(read.entries.key(i).toByteArray(), walk.leaves[i].key);
            QCOMPARE(read.entries.page(i), walk.leaves[i].page);
            QCOMPARE(read.entries.row(i), walk.leaves[i].row);
        }
        QCOMPARE(int(read.pages.size()), walk.pageCount);
    }

    void exportKeepsEveryIndex_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("count");
        for (int count : {3, 500, 30000})
            for (const char* t : {"UniqueF13", "AutoId", "MultiCol", "BigIndexed", "Cyrillic"})
                QTest::addRow("%s %d", t, count) << QString::fromLatin1(t) << count;
        QTest::newRow("PkF1 500") << u"PkF1"_s << 500;
        QTest::newRow("export.mdb Indexed 500") << u"@Indexed"_s << 500;
        for (int count : {500, 30000})
            QTest::addRow("five indexes %d", count) << u"+PkF1"_s << count;
    }
    void exportKeepsEveryIndex()
    {
        QFETCH(QString, table);
        QFETCH(int, count);
        QTemporaryDir dir;
        // The one indexed table of the plain export fixture, or PkF1 with five indexes.
        const bool plain = table.startsWith(u'@');
        const bool five = table.startsWith(u'+');
        if (plain || five)
            table.remove(0, 1);
        const QString path =
            five ? test::copyManyIndexTable(dir, u"five.mdb"_s)
                 : test::copyAccessFixture(dir, plain ? u"export.mdb"_s : u"export-indexed.mdb"_s);
        QVERIFY(!path.isEmpty());
        const bool unique = table == u"PkF1" || table == u"UniqueF13";
        {
            JetTableAppender appender(path, table);
            for (int i = 1; i <= count; ++i) {
                JetTableAppender::Values v = generated(i);
                if (unique) // keep the keys apart
                    v[0] = u"k%1.jpg"_s.arg(i);
                QVERIFY(appender.append(v));
            }
            appender.commit();
        }
        int levels = 0;
        const QString problem = checkIndexes(path, table, &levels);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        if (table == u"BigIndexed" && count == 30000)
            QCOMPARE(levels, 3); // the root's children are node pages now
        if (five) {
            quint32 tdef = 0;
            readRows(path, table, &tdef);
            QCOMPARE(indexesOf(FileIndexes(test::fileBytes(path)), tdef).size(), size_t(5));
        }

        // A second export continues on the first one's tree.
        {
            JetTableAppender appender(path, table);
            QVERIFY(appender.append(record(u"Baker Laura second"_s, u"x"_s, u"/x.jpg"_s)));
            appender.commit();
        }
        const QString again = checkIndexes(path, table);
        QVERIFY2(again.isEmpty(), qPrintable(again));
    }

    // Keys that share long prefixes, differ only past their first eight bytes after them, are
    // shorter than those, or repeat, in random order or in a few ordered runs (numbers without
    // leading zeros, blocks of one value): the leaves must still come in key order, every row
    // once, and a second export onto the tree counts only the keys new to it.
    void newKeysComeInKeyOrder_data()
    {
        QTest::addColumn<bool>("random");
        QTest::newRow("random") << true;
        QTest::newRow("a few ordered runs") << false;
    }
    void newKeysComeInKeyOrder()
    {
        QFETCH(bool, random);
        QTemporaryDir dir;
        const QString path = test::copyManyIndexTable(dir, u"keys.mdb"_s);
        QVERIFY(!path.isEmpty());
        QRandomGenerator generator(20270104);
        const QString alphabet = u"aAбБёЁ 0._-z"_s;
        const auto word = [&](int longest) {
            QString w;
            for (int n = int(generator.bounded(longest + 1)); n > 0; --n)
                w += alphabet.at(generator.bounded(alphabet.size()));
            return w;
        };
        const auto values = [&](int i, const QString& run) {
            JetTableAppender::Values v = record(u"k%1%2.jpg"_s.arg(run).arg(i));
            if (random) {
                v[1] = word(3);                                           // often empty or repeated
                v[4] = u"/home/u/Фото/2019/"_s + word(14);                // one long shared prefix
                v[11] = generator.bounded(4) ? u"01.07.2019"_s : word(2); // mostly one value
                v[12] = u"/pics/"_s + run + word(6);                      // unique: repeats refused
            } else {
                v[1] = i < 5 ? QString() : QString::number(i / 3);
                v[4] = u"/home/u/Фото/2019/"_s + QString::number(i / 2);
                v[11] = i < 1500 ? u"b"_s : u"a"_s;
                v[12] = u"/pics/"_s + run + QString::number(i);
            }
            return v;
        };
        int refused = 0;
        {
            JetTableAppender appender(path, u"PkF1"_s);
            for (int i = 0; i < 3000; ++i)
                if (!appender.append(values(i, QString())))
                    ++refused;
            appender.commit();
            QCOMPARE(appender.rowsRefusedDuplicateKey(), refused);
        }
        if (random)
            QVERIFY2(refused > 0 && refused < 3000, "some paths repeat, most do not");
        else
            QCOMPARE(refused, 0);
        const QString problem = checkIndexes(path, u"PkF1"_s);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        // Keys the tree holds and keys new to it, from the middle of the first export's range.
        {
            JetTableAppender appender(path, u"PkF1"_s);
            for (int i = 1400; i < 1700; ++i)
                appender.append(values(i, u"second"_s));
            appender.commit();
            QVERIFY(appender.rowsAppended() > 0);
        }
        const QString again = checkIndexes(path, u"PkF1"_s);
        QVERIFY2(again.isEmpty(), qPrintable(again));
    }

    // A page early in the table with room again, as another program leaves it when rows are
    // deleted: the new row goes there, before rows of the tree with its key, whose entries
    // then follow its own. The key is not new to the index.
    void aKeyOfRowsOnLaterPagesIsNotNew()
    {
        QTemporaryDir dir;
        const QString path = test::copyManyIndexTable(dir, u"early.mdb"_s);
        QVERIFY(!path.isEmpty());
        const quint32 firstNew = quint32(test::fileBytes(path).size() / 4096);
        {
            JetTableAppender appender(path, u"PkF1"_s);
            for (int i = 0; i < 3000; ++i) {
                JetTableAppender::Values v = record(u"k%1.jpg"_s.arg(i), QString::number(i / 3));
                v[4] = u"/home/u/Фото/2019/папка %1"_s.arg(i * 7919 % 1000);
                QVERIFY(appender.append(v));
            }
            appender.commit();
        }
        quint32 tdef = 0;
        readRows(path, u"PkF1"_s, &tdef);
        QByteArray file = test::fileBytes(path);
        const auto u16 = [&](qsizetype at) {
            return qFromLittleEndian<quint16>(file.constData() + at);
        };
        const auto u32 = [&](qsizetype at) {
            return qFromLittleEndian<quint32>(file.constData() + at);
        };
        // The data pages the export added, in order.
        std::vector<quint32> pages;
        for (quint32 p = firstNew; p < quint32(file.size() / 4096); ++p)
            if (quint8(file[qsizetype(p) * 4096]) == 0x01 && u32(qsizetype(p) * 4096 + 4) == tdef)
                pages.push_back(p);
        QVERIFY(pages.size() > 10);
        const auto roomy = std::find_if(pages.begin(), pages.end() - 5, [&](quint32 p) {
            return u16(qsizetype(p) * 4096 + 2) >= 64;
        });
        QVERIFY(roomy != pages.end() - 5);
        // The free-space map, an inline bitmap, lists that page alone.
        const quint32 reference = u32(qsizetype(tdef) * 4096 + 59);
        const qsizetype mapPage = qsizetype(reference >> 8) * 4096;
        const int row = int(reference & 0xFF);
        const qsizetype map = mapPage + (u16(mapPage + 14 + 2 * row) & 0x1FFF);
        const qsizetype end =
            row == 0 ? mapPage + 4096 : mapPage + (u16(mapPage + 14 + 2 * (row - 1)) & 0x1FFF);
        QCOMPARE(int(file[map]), 0);
        std::fill(file.begin() + map + 1, file.begin() + end, '\0');
        qToLittleEndian<quint32>(*roomy & ~7u, file.data() + map + 1);
        file[map + 5] = char(1u << (*roomy % 8));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(file) == file.size());
        out.close();

        {
            JetTableAppender appender(path, u"PkF1"_s);
            QVERIFY(appender.append(record(u"z"_s, u"999"_s)));
            appender.commit();
        }
        quint32 again = 0;
        const std::vector<AccessRow> rows = readRows(path, u"PkF1"_s, &again);
        QCOMPARE(rows.size(), size_t(3001));
        const QString problem = checkIndexes(path, u"PkF1"_s);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // An engine looks values up through the index; a new row missing from it, or an entry
    // pointing at the wrong row, is not found.
    void indexLookupFindsNewRows()
    {
        QTemporaryDir dir;
        const QString path = test::copyAccessFixture(dir, u"export-indexed.mdb"_s);
        quint32 tdef = 0;
        const std::vector<AccessRow> rows = readRows(path, u"BigIndexed"_s, &tdef);
        const QString existing = *rows[4321][0];
        // The name may occur more than once in the table, so the lookup must find as many rows as
        // a plain count does.
        const auto same = [&](const QString& v) {
            return qsizetype(std::count_if(rows.begin(), rows.end(),
                                           [&](const AccessRow& r) { return *r[0] == v; }));
        };
        QCOMPARE(lookup(path, tdef, existing).size(), same(existing));
        {
            JetTableAppender appender(path, u"BigIndexed"_s);
            for (int i = 0; i < 3000; ++i)
                QVERIFY(appender.append(record(u"Новый %1"_s.arg(i), u"n"_s)));
            QVERIFY(appender.append(record(existing.toUpper(), u"added"_s)));
            appender.commit();
        }
        // The definition page keeps its number, and lookup reads the root from it again. The
        // upper-case name has the same key, hence one row more.
        const QStringList found = lookup(path, tdef, existing);
        QCOMPARE(found.size(), same(existing) + 1);
        QVERIFY(found.contains(existing.toUpper()));
        // Sought with a small first letter and found with a capital one, at the start, middle and
        // end of the new rows.
        for (int i : {0, 1234, 2999})
            QCOMPARE(lookup(path, tdef, u"новый %1"_s.arg(i)), QStringList{u"Новый %1"_s.arg(i)});
    }

    // A node whose pointers lead back up the tree (to itself, or its tail to the root): every
    // walk over it ends, in the program and in these tests alike; the export refuses the table
    // and leaves the file as it was.
    void aLoopingTreeEndsEveryWalk_data()
    {
        QTest::addColumn<bool>("everyChild");
        QTest::newRow("the root's tail is the root") << false;
        // A walk that does not keep the pages it saw takes as many steps as the root has
        // children to the power of the depth it allows.
        QTest::newRow("every child of the root is the root") << true;
    }
    void aLoopingTreeEndsEveryWalk()
    {
        QFETCH(bool, everyChild);
        QTemporaryDir dir;
        const QString path = test::copyAccessFixture(dir, u"export-indexed.mdb"_s);
        quint32 tdef = 0;
        const std::vector<AccessRow> rows = readRows(path, u"BigIndexed"_s, &tdef);
        QByteArray bytes = test::fileBytes(path);
        const IndexDefinition def = indexesOf(FileIndexes(bytes), tdef).front();
        const qsizetype root = qsizetype(def.root) * 4096;
        QCOMPARE(quint8(bytes[root]), quint8(3)); // a node: the tree has two levels
        if (everyChild) {
            // Each entry ends with its child's page, big-endian, before the next entry starts.
            int changed = 0;
            for (int bit = 1; bit < 453 * 8; ++bit) {
                if (quint8(bytes[root + 27 + bit / 8]) & (1 << (bit % 8))) {
                    qToBigEndian<quint32>(def.root, bytes.data() + root + 480 + bit - 4);
                    ++changed;
                }
            }
            QVERIFY(changed > 2);
        } else {
            qToLittleEndian<quint32>(def.root, bytes.data() + root + 20);
        }
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(bytes), bytes.size());
        }
        QVERIFY(!checkIndexes(path, u"BigIndexed"_s).isEmpty());
        QVERIFY(lookup(path, tdef, *rows[0][0]).size() <= qsizetype(rows.size()));
        QVERIFY_THROWS_EXCEPTION(AccessError, JetIndexTree::read(
                                                  [&](quint32 p) -> const QByteArray& {
                                                      static QByteArray page;
                                                      page = bytes.mid(qsizetype(p) * 4096, 4096);
                                                      return page;
                                                  },
                                                  def.root, tdef));
        bool refused = false;
        try {
            JetTableAppender appender(path, u"BigIndexed"_s);
            appender.append(record(u"x"_s, u"y"_s));
            appender.commit();
        } catch (const AccessError&) {
            refused = true;
        }
        QVERIFY(refused);
        QCOMPARE(test::fileBytes(path), bytes);
    }

    void uniqueKeysRefuseRows()
    {
        QTemporaryDir dir;
        const QString path = test::copyAccessFixture(dir, u"export-indexed.mdb"_s);
        const QByteArray untouched = test::fileBytes(path);
        {
            // A refused row returns false and the appender goes on. The keys of rows not yet
            // committed count too: a.jpg blocks A.JPG within the same run.
            JetTableAppender appender(path, u"PkF1"_s);
            QVERIFY(appender.append(record(u"a.jpg"_s)));
            QVERIFY(!appender.append(record(u"A.JPG"_s)));   // case is not part of the key
            QVERIFY(!appender.append(record(u"a.jpg  "_s))); // nor are trailing blanks
            QVERIFY(!appender.append(record(QString())));    // no NULL in a primary key
            QVERIFY(appender.append(record(u"b.jpg"_s)));
            appender.commit();
            QCOMPARE(appender.rowsRefusedDuplicateKey(), 2);
            QCOMPARE(appender.rowsRefusedNullKey(), 1);
            QCOMPARE(appender.rowsAppended(), 2);
        }
        QVERIFY(checkIndexes(path, u"PkF1"_s).isEmpty());
        {
            JetTableAppender appender(path, u"UniqueF13"_s);
            // These two clash with rows the fixture already has, apart from case and a trailing
            // blank.
            QVERIFY(!appender.append(record(u"x"_s, {}, u"c:\\фото\\один.JPG"_s)));
            QVERIFY(!appender.append(record(u"y"_s, {}, u"D:\\pics\\two.jpg "_s)));
            QVERIFY(appender.append(record(u"z1"_s))); // NULL keys may repeat
            QVERIFY(appender.append(record(u"z2"_s)));
            appender.commit();
            QCOMPARE(appender.rowsRefusedDuplicateKey(), 2);
        }
        const QString problem = checkIndexes(path, u"UniqueF13"_s);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        quint32 tdef = 0;
        const std::vector<AccessRow> rows = readRows(path, u"UniqueF13"_s, &tdef);
        QCOMPARE(rows.size(), size_t(4));
        QCOMPARE(*rows[0][0], u"Один.jpg"_s); // the original rows stay as they were
        QVERIFY(untouched != test::fileBytes(path));
    }

    void autoNumberContinuesTheCounter()
    {
        QTemporaryDir dir;
        const QString path = test::copyAccessFixture(dir, u"export-indexed.mdb"_s);
        {
            JetTableAppender appender(path, u"AutoId"_s);
            for (int i = 0; i < 3; ++i)
                QVERIFY(appender.append(record(u"n%1"_s.arg(i))));
            appender.commit();
        }
        quint32 tdef = 0;
        const std::vector<AccessRow> rows = readRows(path, u"AutoId"_s, &tdef);
        QStringList ids;
        for (const AccessRow& row : rows)
            ids << *row[13];
        QCOMPARE(ids, QStringList({u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s}));
        // The definition page keeps the last number given out, not the next one.
        QCOMPARE(qFromLittleEndian<quint32>(test::fileBytes(path).constData() + tdef * 4096 + 20),
                 6u);
        QVERIFY(checkIndexes(path, u"AutoId"_s).isEmpty());
    }

    // A character outside the basic plane is two surrogates, for which the sort order has no
    // codes: the row whose key holds one is refused alone, counted with the duplicates.
    void keyWithoutCodesRefusesItsRow_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("column");
        QTest::newRow("Cyrillic ByF2") << u"Cyrillic"_s << 1;
        QTest::newRow("PkF1 primary key") << u"PkF1"_s << 0;
        QTest::newRow("MultiCol second column of ByF12F1") << u"MultiCol"_s << 0;
    }
    void keyWithoutCodesRefusesItsRow()
    {
        QFETCH(QString, table);
        QFETCH(int, column);
        QTemporaryDir dir;
        const QString path = test::copyAccessFixture(dir, u"export-indexed.mdb"_s);
        quint32 tdef = 0;
        const size_t before = readRows(path, table, &tdef).size();
        const QString tree = QString::fromUtf16(u"\U0001F332");
        {
            JetTableAppender appender(path, table);
            JetTableAppender::Values v = record(u"c7.jpg"_s, u"ель"_s);
            QVERIFY(appender.append(v));
            v[size_t(column)] = u"c8 "_s + tree + u".jpg"_s;
            QVERIFY(!appender.append(v));
            v[size_t(column)] = u"c9.jpg"_s;
            v[2] = tree; // F3 is in no index
            QVERIFY(appender.append(v));
            appender.commit();
            QCOMPARE(appender.rowsRefusedDuplicateKey(), 1);
            QCOMPARE(appender.rowsRefusedNullKey(), 0);
            QCOMPARE(appender.rowsAppended(), 2);
        }
        QCOMPARE(readRows(path, table, &tdef).size(), before + 2);
        const QString problem = checkIndexes(path, table);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
};

QTEST_GUILESS_MAIN(TestAccessIndex)
#include "tst_access_index.moc"
