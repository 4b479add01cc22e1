#include "document/CRecordTable.h"
#include "platform/InvalidArgument.h"

#include <QRandomGenerator>

#include <QTest>
#include <algorithm>

using namespace lmx;
using namespace Qt::StringLiterals;

namespace {

// Fills only fields 0 and 12. Keys may be fewer than names; the records left over get an empty
// key.
CRecordTable tableOf(const QStringList& names, const QStringList& keys = {})
{
    CRecordTable t;
    for (qsizetype i = 0; i < names.size(); ++i) {
        std::array<QString, kFieldCount> f;
        f[0] = names[i];
        f[12] = names[i] + u".jpg"_s;
        t.appendFields(f, i < keys.size() ? keys[i] : QString());
    }
    return t;
}

QStringList names(const CRecordTable& t)
{
    return t.column(0);
}

} // namespace

class TestRecordTable : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void genericOperations()
    {
        CRecordTable t = tableOf({u"a"_s, u"b"_s, u"c"_s}, {u"0"_s, u"1"_s, u"2"_s});
        const CRecordTable other = tableOf({u"x"_s}, {u"9"_s});
        // Takes record 0 of the source and puts it at position 1 here, between "a" and "b", with
        // its key.
        t.insertRecord(other, 0, 1);
        QCOMPARE(names(t), (QStringList{u"a"_s, u"x"_s, u"b"_s, u"c"_s}));
        QCOMPARE(t.indexKey(1), u"9"_s);
        t.removeRecord(0);
        t.appendRecord(t, 0); // appending from itself copies before it grows
        QCOMPARE(names(t), (QStringList{u"x"_s, u"b"_s, u"c"_s, u"x"_s}));
        // Includes the key column: a record operation has to keep all columns equally long.
        for (int c = 0; c < kColumnCount; ++c)
            QCOMPARE(t.column(c).size(), 4);
        CRecordTable copy;
        copy.copyFrom(t);
        QCOMPARE(copy, t);
        copy.setField(0, 0, u"changed"_s);
        QCOMPARE(t.field(0, 0), u"x"_s); // copies own their strings
        t.clear();
        QVERIFY(t.isEmpty());
        QCOMPARE(t.column(kIndexKeyColumn).size(), 0);
    }

    void invalidIndexesThrow()
    {
        CRecordTable t = tableOf({u"a"_s}, {u"0"_s});
        QVERIFY_THROWS_EXCEPTION(InvalidArgument, t.field(0, 1));
        // Fields run from 0 to 12, so 13 is already out of range.
        QVERIFY_THROWS_EXCEPTION(InvalidArgument, t.field(13, 0));
        QVERIFY_THROWS_EXCEPTION(InvalidArgument, t.setField(-1, 0, u"x"_s));
        QVERIFY_THROWS_EXCEPTION(InvalidArgument, t.removeRecord(1));
        QVERIFY_THROWS_EXCEPTION(InvalidArgument, t.insertRecord(t, 0, 2));
        QVERIFY_THROWS_EXCEPTION(InvalidArgument, t.appendRecord(CRecordTable(), 0));
        QVERIFY_THROWS_EXCEPTION(InvalidArgument, t.column(14));
        // A record without its index key (a preliminary set) cannot be copied whole.
        CRecordTable prelim;
        prelim.column(0).append(u"p"_s);
        QVERIFY_THROWS_EXCEPTION(InvalidArgument, t.appendRecord(prelim, 0));
        // None of the rejected calls may leave a partly added or removed record behind.
        QCOMPARE(t.recordCount(), 1);
    }

    void indexKeyLookupFindsFirstMatch()
    {
        CRecordTable t = tableOf({u"a"_s, u"b"_s, u"c"_s}, {u"5"_s, u"7"_s, u"5"_s});
        QCOMPARE(t.findIndexKey(u"5"_s), 0);
        QCOMPARE(t.findIndexKey(u"7"_s), 1);
        QCOMPARE(t.findIndexKey(u"05"_s), -1); // exact strings, not numbers
        // The second "5" moves from position 2 to 1 and becomes the first match.
        t.removeRecord(0);
        QCOMPARE(t.findIndexKey(u"5"_s), 1);
        t.setIndexKey(1, u"8"_s);
        QCOMPARE(t.findIndexKey(u"5"_s), -1);
        // Writes through the column reference, past setIndexKey; the lookup must notice this too.
        t.column(kIndexKeyColumn)[0] = u"5"_s;
        QCOMPARE(t.findIndexKey(u"5"_s), 0);
        t.appendRecord(tableOf({u"d"_s}, {u"9"_s}), 0);
        QCOMPARE(t.findIndexKey(u"9"_s), 2);
    }

    void indexKeyLookupMatchesLinearScan()
    {
        QRandomGenerator rng(42);
        CRecordTable t;
        // 2000 records share 500 possible keys, about four each, so most searches meet duplicates.
        // Searches draw from 600 values, which also gives keys that are absent and must yield -1.
        for (int i = 0; i < 2000; ++i)
            t.appendFields({}, QString::number(rng.bounded(500)));
        for (int step = 0; step < 300; ++step) {
            const QString key = QString::number(rng.bounded(600));
            qsizetype expected = -1;
            for (qsizetype i = 0; i < t.recordCount(); ++i)
                if (t.indexKey(i) == key) {
                    expected = i;
                    break;
                }
            QCOMPARE(t.findIndexKey(key), expected);
            // Removing the first match forces the next duplicate to be found later. At most 100 of
            // the 2000 records go, so the random position below always has a record to hit.
            if (step % 3 == 0 && expected >= 0)
                t.removeRecord(expected);
            if (step % 7 == 0)
                t.setIndexKey(rng.bounded(int(t.recordCount())), key);
        }
    }

    // The table against a plain model under random edits: values stay right whatever the
    // columns share, and the columns holding only nulls end up sharing one list.
    void nullColumnsShareOneListAndKeepTheirValues()
    {
        QRandomGenerator rng(7);
        CRecordTable t;
        std::array<QStringList, kColumnCount> model;
        // Columns 0-2 always filled, 3-7 sparse, 8 and up left null.
        const auto randomValue = [&rng](int c) {
            if (c >= 8 || (c >= 3 && rng.bounded(40) != 0))
                return QString();
            return QString::number(rng.bounded(100));
        };
        for (int step = 0; step < 3000; ++step) {
            const qsizetype n = model[0].size();
            const int op = rng.bounded(10);
            if (op < 5 || n == 0) {
                std::array<QString, kFieldCount> f;
                for (int c = 0; c < kFieldCount; ++c)
                    model[c].append(f[c] = randomValue(c));
                const QString key = randomValue(kIndexKeyColumn);
                model[kIndexKeyColumn].append(key);
                t.appendFields(f, key);
            } else if (op == 5) {
                const qsizetype i = rng.bounded(int(n));
                for (QStringList& column : model)
                    column.removeAt(i);
                t.removeRecord(i);
            } else if (op == 6) {
                const qsizetype from = rng.bounded(int(n)), to = rng.bounded(int(n) + 1);
                const CRecordTable source = t;
                for (QStringList& column : model)
                    column.insert(to, column.at(from));
                t.insertRecord(source, from, to);
            } else if (op == 7) {
                const int c = rng.bounded(kFieldCount);
                const qsizetype i = rng.bounded(int(n));
                model[c][i] = randomValue(c);
                t.setField(c, i, model[c][i]);
            } else if (op == 8) {
                const int c = rng.bounded(kColumnCount);
                model[c] = QStringList(n, QString());
                t.column(c) = QStringList(n, QString());
                if (rng.bounded(2))
                    t.shareNullColumns();
            } else {
                const int c = rng.bounded(kFieldCount);
                const qsizetype i = rng.bounded(int(n));
                model[c][i] = QString();
                t.column(c)[i] = QString();
                t.shareNullColumns();
            }
            for (int c = 0; c < kColumnCount; ++c)
                QCOMPARE(t.column(c), model[c]);
        }
        t.shareNullColumns();
        const QString* shared = nullptr;
        int nullColumns = 0;
        for (int c = 0; c < kColumnCount; ++c) {
            const QStringList& column = t.column(c);
            if (column.isEmpty() || !std::all_of(column.cbegin(), column.cend(),
                                                 [](const QString& v) { return v.isNull(); }))
                continue;
            ++nullColumns;
            if (!shared)
                shared = column.constData();
            QCOMPARE(column.constData(), shared);
        }
        QVERIFY(nullColumns >= kColumnCount - 8);
        // Writing into one of them changes neither its neighbours nor the table it came from.
        CRecordTable copy = t;
        copy.setField(8, 0, u"x"_s);
        QCOMPARE(copy.field(8, 0), u"x"_s);
        QVERIFY(copy.field(9, 0).isNull());
        QVERIFY(copy.indexKey(0).isNull());
        for (int c = 0; c < kColumnCount; ++c)
            QCOMPARE(t.column(c), model[c]);
    }
};

QTEST_GUILESS_MAIN(TestRecordTable)
#include "tst_document_recordtable.moc"
