#include "SetOpsTestSupport.h"
#include "document/CommandIds.h"
#include "setops/FieldReadings.h"
#include "setops/SortOrder.h"
#include "setops/SortRequest.h"
#include "support/DocumentFixture.h"
#include "support/TestProgram.h"

#include <QTest>

using namespace lmx;
using namespace lmx::test;
using namespace Qt::StringLiterals;

class TestSort : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void documentedCases_data();
    void documentedCases();
    void matchesInsertionSortOnRandomKeys_data();
    void matchesInsertionSortOnRandomKeys();
    void sortCommandFlow();
    void sortCommandRefusesSmallSets();
    void sortUnderFilterKeepsFullSetOrder();
    void moveRecord_data();
    void moveRecord();
    void manualKeys();
};

namespace {

SortChoice choiceOf(int kind, bool descending = false, bool caseSensitive = false)
{
    SortChoice c;
    c.kind = kind;
    c.descending = descending;
    c.caseSensitive = caseSensitive;
    return c;
}

// Turns a permutation back into the keys in their new order, so that a failure message can be
// read; the indices must lie within keys.
QStringList ordered(const QStringList& keys, const QList<qsizetype>& order)
{
    QStringList out;
    for (qsizetype i : order)
        out.append(keys.at(i));
    return out;
}

} // namespace

void TestSort::documentedCases_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<QList<qsizetype>>("expected");
    const QStringList bAa{u"b"_s, u"A"_s, u"a"_s};
    // A and a are equal without case and keep their arrival order ahead of b, which gives the old
    // indices 1, 2, 0.
    QTest::newRow("text without case keeps equal keys")
        << bAa << 0 << false << false << QList<qsizetype>{1, 2, 0};
    QTest::newRow("text with case: capitals first")
        << bAa << 0 << false << true << QList<qsizetype>{1, 2, 0};
    // Descending is not the ascending result reversed: that would be 0, 2, 1, with the equal A and
    // a swapped.
    QTest::newRow("text descending keeps equal keys in order")
        << bAa << 0 << true << false << QList<qsizetype>{0, 1, 2};
    // The keys read as 10, 9, 0 and 0; the two zeros keep their order, then come 9 and 10.
    QTest::newRow("numbers: empty and letters read 0")
        << QStringList{u"10"_s, u"9"_s, QString(), u"x"_s} << 1 << false << false
        << QList<qsizetype>{2, 3, 1, 0};
    // "3,5" reads as 3 and so goes before 3.4.
    QTest::newRow("comma ends the number")
        << QStringList{u"3.4"_s, u"3,5"_s} << 1 << false << false << QList<qsizetype>{1, 0};
    QTest::newRow("undated text stays behind")
        << QStringList{u"05.03.2005"_s, u"01.01.2004"_s, u"нет"_s} << 2 << false << false
        << QList<qsizetype>{1, 0, 2};
    // The insertion walks past an undated record, so a later date is inserted after it.
    QTest::newRow("undated record in the middle")
        << QStringList{u"01.01.2004"_s, u"нет"_s, u"01.01.2005"_s, u"01.01.2003"_s} << 2 << false
        << false << QList<qsizetype>{3, 0, 1, 2};
    // Arrivals are placed one by one: 2004, then x behind it, then 2006 in front, then 2005
    // between 2006 and 2004. The undated x ends up last in descending order too.
    QTest::newRow("dates descending")
        << QStringList{u"01.01.2004"_s, u"x"_s, u"01.01.2006"_s, u"01.01.2005"_s} << 2 << true
        << false << QList<qsizetype>{2, 3, 0, 1};
}

void TestSort::documentedCases()
{
    QFETCH(QStringList, keys);
    QFETCH(int, kind);
    QFETCH(bool, descending);
    QFETCH(bool, caseSensitive);
    QFETCH(QList<qsizetype>, expected);
    const DateReader dates;
    const SortChoice choice = choiceOf(kind, descending, caseSensitive);
    // Both routines are held against the written result, so the random test below does not lean on
    // an unchecked reference.
    QCOMPARE(sortPermutation(keys, choice, dates), expected);
    QCOMPARE(referenceInsertionSort(keys, choice, dates), expected);
}

void TestSort::matchesInsertionSortOnRandomKeys_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<bool>("caseSensitive");
    QTest::newRow("text no case asc") << 0 << false << false;
    QTest::newRow("text no case desc") << 0 << true << false;
    QTest::newRow("text case asc") << 0 << false << true;
    QTest::newRow("text case desc") << 0 << true << true;
    QTest::newRow("number asc") << 1 << false << false;
    QTest::newRow("number desc") << 1 << true << false;
    QTest::newRow("date asc") << 2 << false << false;
    QTest::newRow("date desc") << 2 << true << false;
}

void TestSort::matchesInsertionSortOnRandomKeys()
{
    QFETCH(int, kind);
    QFETCH(bool, descending);
    QFETCH(bool, caseSensitive);
    // The é must stay last in this list, because even rounds drop the last entry to remain within
    // the code page.
    const QStringList letters{u"a"_s, u"A"_s, u"b"_s, u"_"_s, u"я"_s, u"Я"_s,
                              u"ё"_s, u"Ё"_s, u" "_s, u"1"_s, u"€"_s, u"é"_s};
    // Several texts share a value on purpose: 1, 01 and 1.0 are equal, and so are the empty text,
    // x and 0x10, which read as 0. Equal keys reveal a sort that fails to keep arrival order.
    // 1e999 lies beyond the range of a double.
    const QStringList numbers{QString(), u"x"_s,     u"1"_s,   u"01"_s,  u"1.0"_s,
                              u"-2"_s,   u"3,5"_s,   u"1e2"_s, u" 7 "_s, u"0x10"_s,
                              u"+.5"_s,  u"1e999"_s, u"-0"_s};
    // Three entries are no dates: the empty text, the word and 31 February. Others write one day
    // in different ways, such as 01.01.2004, 1.1.04 and 2004-01-01.
    const QStringList dateTexts{
        QString(),         u"нет"_s,        u"31.02.2005"_s, u"01.01.2004"_s,
        u"1.1.04"_s,       u"2004-01-01"_s, u"02.01.2004"_s, u"01.01.2004 10:00"_s,
        u"5 марта 2005"_s, u"05.03.2005"_s, u"31.12.1999"_s};
    const DateReader dates;
    const SortChoice choice = choiceOf(kind, descending, caseSensitive);
    // The seed is fixed but differs from row to row: descending dates add 2 * 4 + 2 + 0 = 10, for
    // example. Each row thus gets its own keys and gets the same ones on every run.
    QRandomGenerator random(20240315u +
                            static_cast<quint32>(kind * 4 + descending * 2 + caseSensitive));
    for (int round = 0; round < 300; ++round) {
        QStringList keys;
        // From 0 to 39 keys, so empty and single-record lists are possible as well.
        const int n = random.bounded(0, 40);
        for (int i = 0; i < n; ++i) {
            if (kind == 0) {
                QString s;
                const int length = random.bounded(0, 4);
                // Odd rounds mix in a character outside the code page.
                for (int k = 0; k < length; ++k)
                    s += pick(random, round % 2 ? letters : letters.mid(0, letters.size() - 1));
                keys.append(s);
            } else {
                keys.append(pick(random, kind == 1 ? numbers : dateTexts));
            }
        }
        const QList<qsizetype> expected = referenceInsertionSort(keys, choice, dates);
        const QList<qsizetype> actual = sortPermutation(keys, choice, dates);
        QVERIFY2(actual == expected, qPrintable(u"keys [%1]: got [%2], want [%3]"_s.arg(
                                         keys.join(u'|'), ordered(keys, actual).join(u'|'),
                                         ordered(keys, expected).join(u'|'))));
    }
}

void TestSort::sortCommandFlow()
{
    DocumentFixture fixture;
    auto& [program, ui, doc] = fixture;
    addRecordsWith(*doc, 2, {u"b"_s, u"c"_s, u"a"_s});
    // Adding records may itself mark the document, so the flag is cleared to make the later check
    // speak for the sort alone.
    doc->SetModifiedFlag(false);
    ui.onDialog([](DialogRequest& r) {
        auto& request = dynamic_cast<SortRequest&>(r);
        // Answering false cancels the dialog, so a wrong list of field names shows up as a failed
        // OnSort below.
        if (request.fieldNames.size() != kFieldCount || request.fieldNames.at(2) != u"Поле 2"_s)
            return false;
        request.choice.field = 2;
        request.choice.descending = 1;
        return true;
    });
    QVERIFY(OnSort(*doc));
    QVERIFY2(ui.unexpected.isEmpty(), qPrintable(ui.unexpected));
    QCOMPARE(columnOf(doc->finalSet(), 2), (QStringList{u"c"_s, u"b"_s, u"a"_s}));
    // Without a filter the index keys are numbered afresh after the sort and again run 0, 1, 2 in
    // the new order.
    QCOMPARE(columnOf(doc->finalSet(), kIndexKeyColumn), (QStringList{u"0"_s, u"1"_s, u"2"_s}));
    QCOMPARE(doc->sortChoice().field, 2);
    QVERIFY(doc->IsModified());
    QCOMPARE(doc->undoPrompt(), u"Отменить сортировку?"_s);
    QCOMPARE(ui.waitDepth, 0);

    // The dialog opens with the last choice; undo gives back the old order.
    int shownField = -1;
    ui.onDialog([&](DialogRequest& r) {
        shownField = dynamic_cast<SortRequest&>(r).choice.field;
        return false;
    });
    QVERIFY2(!OnSort(*doc), "cancel sorts nothing");
    QCOMPARE(shownField, 2);
    // The undo asks first, so the answer has to be queued before the call.
    ui.answer(Answer::Yes);
    doc->OnUndoLastAction();
    QCOMPARE(columnOf(doc->finalSet(), 2), (QStringList{u"b"_s, u"c"_s, u"a"_s}));
}

void TestSort::sortCommandRefusesSmallSets()
{
    DocumentFixture fixture;
    auto& [program, ui, doc] = fixture;
    addRecordsWith(*doc, 0, {u"only"_s});
    QVERIFY(!OnSort(*doc));
    QCOMPARE(ui.messageTexts(), QStringList{u"Нет изображений для сортировки!"_s});
    // The refusal comes before the dialog opens, and no undo step is left behind.
    QVERIFY(ui.dialogNames.isEmpty());
    QVERIFY(!doc->isUndoAvailable());
}

void TestSort::sortUnderFilterKeepsFullSetOrder()
{
    DocumentFixture fixture;
    auto& [program, ui, doc] = fixture;
    addRecordsWith(*doc, 2, {u"d"_s, u"c"_s, u"b"_s, u"a"_s});
    doc->SetModifiedFlag(false);
    filterTo(*doc, {0, 2});
    ui.onDialog([](DialogRequest& r) {
        dynamic_cast<SortRequest&>(r).choice.field = 2;
        return true;
    });
    QVERIFY(OnSort(*doc));
    QCOMPARE(columnOf(doc->finalSet(), 2), (QStringList{u"b"_s, u"d"_s}));
    QCOMPARE(columnOf(doc->finalSet(), kIndexKeyColumn), (QStringList{u"2"_s, u"0"_s}));
    QVERIFY2(!doc->IsModified(), "a sort under a filter changes only the order shown");
    QCOMPARE(doc->undoSnapshotB(), doc->fullSet());
    QCOMPARE(columnOf(doc->fullSet(), 2), (QStringList{u"d"_s, u"c"_s, u"b"_s, u"a"_s}));
}

// An offset of 0 means the first place and 100 the last; other offsets are relative and stop at
// the ends. With five records, 1 + 10 ends at 4 and 3 - 10 at 0.
void TestSort::moveRecord_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("to");
    QTest::newRow("home") << 2 << 0 << 0;
    QTest::newRow("end") << 2 << 100 << 4;
    QTest::newRow("page down past the end") << 1 << 10 << 4;
    QTest::newRow("page up past the start") << 3 << -10 << 0;
    QTest::newRow("up at the top") << 0 << -1 << 0;
    QTest::newRow("down at the bottom") << 4 << 1 << 4;
    QTest::newRow("down") << 1 << 1 << 2;
    QTest::newRow("up") << 3 << -1 << 2;
}

void TestSort::moveRecord()
{
    QFETCH(int, from);
    QFETCH(int, offset);
    QFETCH(int, to);
    DocumentFixture fixture;
    auto& [program, ui, doc] = fixture;
    QStringList names{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s};
    addRecordsWith(*doc, 1, names);
    QCOMPARE(MoveRecord(*doc, from, offset), qsizetype(to));
    names.move(from, to);
    QCOMPARE(columnOf(doc->finalSet(), 1), names);
    // Renumbered with the move, as every change of the set is.
    QCOMPARE(columnOf(doc->finalSet(), kIndexKeyColumn),
             (QStringList{u"0"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s}));
    QVERIFY(doc->IsModified());
    QCOMPARE(doc->undoPrompt(), u"Отменить последнее действие ручной сортировки?"_s);
}

void TestSort::manualKeys()
{
    DocumentFixture fixture;
    auto& [program, ui, doc] = fixture;
    addRecordsWith(*doc, 1, {u"a"_s});
    // With a single record a moving key brings the message, yet still returns the current index.
    QCOMPARE(OnManualSortKey(*doc, 0, Qt::Key_Down), std::optional<qsizetype>(0));
    QCOMPARE(ui.messageTexts(), QStringList{u"Нет изображений для сортировки!"_s});
    // A key that moves nothing returns no index at all, which sets it apart from a move that stays
    // in place.
    QCOMPARE(OnManualSortKey(*doc, 0, Qt::Key_A), std::nullopt);
    addRecordsWith(*doc, 1, {u"b"_s, u"c"_s});
    // There are three records now, and each call starts from the index the previous one returned,
    // so the checks follow one record along: 0, 2, 0, 1, 0, 2, 1.
    QCOMPARE(OnManualSortKey(*doc, 0, Qt::Key_End), std::optional<qsizetype>(2));
    QCOMPARE(OnManualSortKey(*doc, 2, Qt::Key_PageUp), std::optional<qsizetype>(0));
    QCOMPARE(OnManualSortKey(*doc, 0, Qt::Key_Down), std::optional<qsizetype>(1));
    QCOMPARE(OnManualSortKey(*doc, 1, Qt::Key_Home), std::optional<qsizetype>(0));
    QCOMPARE(OnManualSortKey(*doc, 0, Qt::Key_PageDown), std::optional<qsizetype>(2));
    QCOMPARE(OnManualSortKey(*doc, 2, Qt::Key_Up), std::optional<qsizetype>(1));
}

QTEST_GUILESS_MAIN(TestSort)
#include "tst_setops_sort.moc"
