#include "SetOpsTestSupport.h"
#include "document/CommandIds.h"
#include "document/FinalSetChange.h"
#include "setops/FieldReadings.h"
#include "setops/Filter.h"
#include "setops/FilterRequest.h"
#include "setops/FilterTest.h"
#include "setops/PasteDataRequest.h"
#include "setops/SortOrder.h"
#include "setops/SortRequest.h"
#include "setops/WholeField.h"
#include "support/DocumentFixture.h"
#include "support/TestProgram.h"

#include <QTest>

using namespace lmx;
using namespace lmx::test;
using namespace Qt::StringLiterals;

class TestFilter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void passes_data();
    void passes();
    void setFilterKeepsPassingRecordsInOrder();
    void nothingPassesLeavesEmptyFilteredSet();
    void secondFilterAppliesToAllRecords();
    void sortUnderFilterThenRemoveGivesFullOrder();
    void editUnderFilterReachesWholeSet();
    void filterMakesEarlierUndoImpossible();
    void emptySetIsRefused();
    void numberValueIsStoredTrimmed();
    void removeWithoutFilter();
    void largeSetKeepsRecordsApartUnderFilter();
};

namespace {

using Rows = QList<bool>;

// Builds a condition on field 2, the column that the tests fill through addRecordsWith, so the two
// must stay the same. The meaning of op depends on kind: with kind 0 (text) op 2 is "begins", with
// kind 1 (number) or 2 (date) it is "greater" or "later".
FilterCondition condition(int kind, int op, const QString& value, bool caseSensitive = false)
{
    FilterCondition c;
    c.field = 2;
    c.kind = kind;
    c.op = op;
    c.value = value;
    c.caseSensitive = caseSensitive;
    return c;
}

// Queues one answer to the filter dialog, which replaces the whole condition and accepts. A
// request of another type makes the reference cast throw std::bad_cast, so a wrong dialog cannot
// pass for the expected one.
void scriptFilter(ScriptedUserInterface& ui, const FilterCondition& wanted)
{
    // Captured by value, since callers pass temporaries that are gone when the command runs the
    // handler.
    ui.onDialog([wanted](DialogRequest& r) {
        dynamic_cast<FilterRequest&>(r).condition = wanted;
        return true;
    });
}

} // namespace

void TestFilter::passes_data()
{
    QTest::addColumn<FilterCondition>("condition");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<Rows>("expected");
    const QStringList texts{u"ABCD"_s, u"xabc"_s, u"ab"_s, u"abcabc"_s, u"abcx"_s, QString()};
    QTest::newRow("contains, no case")
        << condition(0, 0, u"abc"_s) << texts << Rows{true, true, false, true, true, false};
    QTest::newRow("contains, with case")
        << condition(0, 0, u"abc"_s, true) << texts << Rows{false, true, false, true, true, false};
    QTest::newRow("does not contain")
        << condition(0, 1, u"abc"_s) << texts << Rows{false, false, true, false, false, true};
    QTest::newRow("begins") << condition(0, 2, u"ab"_s) << texts
                            << Rows{true, false, true, true, true, false};
    QTest::newRow("ends") << condition(0, 3, u"abc"_s) << texts
                          << Rows{false, true, false, true, false, false};
    QTest::newRow("equals empty") << condition(0, 4, QString()) << texts
                                  << Rows{false, false, false, false, false, true};
    QTest::newRow("differs from empty")
        << condition(0, 5, QString()) << texts << Rows{true, true, true, true, true, false};
    QTest::newRow("empty value is contained everywhere")
        << condition(0, 0, QString()) << texts << Rows{true, true, true, true, true, true};
    // Ё lies outside the run of letters from А to Я in Unicode, so folding by a fixed offset over
    // that run would miss it.
    QTest::newRow("Cyrillic folds")
        << condition(0, 4, u"ёлка"_s) << QStringList{u"ЁЛКА"_s} << Rows{true};

    // " 5 " reads as 5 despite its blanks and "x" reads as 0, while an empty field is no number at
    // all and fails each number condition below, even "unequal".
    const QStringList numbers{u"10"_s, u"5.5"_s, u"5"_s, QString(), u"x"_s, u" 5 "_s};
    QTest::newRow("number greater")
        << condition(1, 2, u"5"_s) << numbers << Rows{true, true, false, false, false, false};
    QTest::newRow("number equal") << condition(1, 0, u"5"_s) << numbers
                                  << Rows{false, false, true, false, false, true};
    QTest::newRow("number unequal")
        << condition(1, 1, u"5"_s) << numbers << Rows{true, true, false, false, true, false};
    QTest::newRow("number greater or equal")
        << condition(1, 3, u"5"_s) << numbers << Rows{true, true, true, false, false, true};
    QTest::newRow("number less: x reads 0")
        << condition(1, 4, u"5"_s) << numbers << Rows{false, false, false, false, true, false};
    QTest::newRow("number less or equal")
        << condition(1, 5, u"5"_s) << numbers << Rows{false, false, true, false, true, true};
    QTest::newRow("empty number value passes nothing")
        << condition(1, 1, QString()) << numbers << Rows{false, false, false, false, false, false};

    // "2005-01-01" names the same day as "01.01.2005" in another notation, so the two give equal
    // results throughout. "нет" is text with no date in it.
    const QStringList dates{u"01.01.2005"_s, u"нет"_s,        QString(),
                            u"02.01.2005"_s, u"31.12.2004"_s, u"2005-01-01"_s};
    const QString day = u"01.01.2005"_s;
    QTest::newRow("date equal") << condition(2, 0, day) << dates
                                << Rows{true, false, false, false, false, true};
    QTest::newRow("date unequal keeps no-date text, drops empty")
        << condition(2, 1, day) << dates << Rows{false, true, false, true, true, false};
    QTest::newRow("date later") << condition(2, 2, day) << dates
                                << Rows{false, false, false, true, false, false};
    QTest::newRow("date later or equal")
        << condition(2, 3, day) << dates << Rows{true, false, false, true, false, true};
    QTest::newRow("date earlier") << condition(2, 4, day) << dates
                                  << Rows{false, false, false, false, true, false};
    QTest::newRow("date earlier or equal")
        << condition(2, 5, day) << dates << Rows{true, false, false, false, true, true};
    // "Unequal" to a value that is no date lets through each non-empty text, even "нет", which is
    // no date either. A number condition with an empty value goes the other way and passes
    // nothing.
    QTest::newRow("value that is no date")
        << condition(2, 1, u"скоро"_s) << dates << Rows{true, true, false, true, true, true};
}

void TestFilter::passes()
{
    QFETCH(FilterCondition, condition);
    QFETCH(QStringList, values);
    QFETCH(Rows, expected);
    const DateReader dates;
    const FilterTest test(condition, dates);
    // The loop goes by values, so a row needs a flag in expected for each of them.
    for (qsizetype i = 0; i < values.size(); ++i)
        QVERIFY2(test.passes(values.at(i)) == expected.at(i),
                 qPrintable(u'"' + values.at(i) + u'"'));
}

void TestFilter::setFilterKeepsPassingRecordsInOrder()
{
    DocumentFixture fixture;
    auto& [program, ui, doc] = fixture;
    addRecordsWith(*doc, 2, {u"1"_s, u"7"_s, u"3"_s, u"9"_s});
    doc->SetModifiedFlag(false);
    // Number greater than 2: the value 1 drops out and 7, 3, 9 stay in their old order, not
    // sorted.
    scriptFilter(ui, condition(1, 2, u"2"_s));
    QVERIFY(OnSetFilter(*doc));
    QVERIFY(doc->isFilterActive());
    QCOMPARE(columnOf(doc->finalSet(), 2), (QStringList{u"7"_s, u"3"_s, u"9"_s}));
    // The keys are numbered afresh from 1 in the filtered set; the passing records stood second to
    // fourth in the whole one.
    QCOMPARE(columnOf(doc->finalSet(), kIndexKeyColumn), (QStringList{u"1"_s, u"2"_s, u"3"_s}));
    QCOMPARE(doc->fullSet().recordCount(), qsizetype(4));
    QCOMPARE(ui.lastStatus(), u"Изображений в итоговом наборе:  3    (фильтр УСТАНОВЛЕН)"_s);
    QVERIFY2(!doc->IsModified(), "a filter changes no data");
    QCOMPARE(ui.waitDepth, 0);

    QVERIFY(OnRemoveFilter(*doc));
    QVERIFY(!doc->isFilterActive());
    QVERIFY(doc->fullSet().isEmpty());
    QCOMPARE(columnOf(doc->finalSet(), 2), (QStringList{u"1"_s, u"7"_s, u"3"_s, u"9"_s}));
    QCOMPARE(ui.lastStatus(), u"Изображений в итоговом наборе:  4    (фильтр НЕ установлен)"_s);
}

void TestFilter::nothingPassesLeavesEmptyFilteredSet()
{
    DocumentFixture fixture;
    auto& [program, ui, doc] = fixture;
    addRecordsWith(*doc, 2, {u"a"_s, u"b"_s});
    scriptFilter(ui, condition(0, 4, u"zzz"_s));
    QVERIFY(OnSetFilter(*doc));
    QVERIFY(doc->finalSet().isEmpty());
    QCOMPARE(ui.lastStatus(), u"Изображений в итоговом наборе:  0    (фильтр УСТАНОВЛЕН)"_s);
    // The empty filtered set may be filtered again: the condition goes over all records.
    scriptFilter(ui, condition(0, 4, u"b"_s));
    QVERIFY(OnSetFilter(*doc));
    QCOMPARE(columnOf(doc->finalSet(), 2), QStringList{u"b"_s});
}

void TestFilter::secondFilterAppliesToAllRecords()
{
    DocumentFixture fixture;
    auto& [program, ui, doc] = fixture;
    addRecordsWith(*doc, 2, {u"a1"_s, u"b1"_s, u"a2"_s, u"b2"_s});
    scriptFilter(ui, condition(0, 2, u"a"_s));
    QVERIFY(OnSetFilter(*doc));
    // "Begins with a" has left a1 and a2. "Ends with 2" then yields a2 and b2; run over the shown
    // records alone it would yield only a2.
    scriptFilter(ui, condition(0, 3, u"2"_s));
    QVERIFY(OnSetFilter(*doc));
    QCOMPARE(columnOf(doc->finalSet(), 2), (QStringList{u"a2"_s, u"b2"_s}));
    QCOMPARE(doc->fullSet().recordCount(), qsizetype(4));
}

void TestFilter::sortUnderFilterThenRemoveGivesFullOrder()
{
    DocumentFixture fixture;
    auto& [program, ui, doc] = fixture;
    const QStringList values{u"c"_s, u"a"_s, u"d"_s, u"b"_s};
    addRecordsWith(*doc, 2, values);
    scriptFilter(ui, condition(0, 1, u"d"_s));
    QVERIFY(OnSetFilter(*doc));
    ui.onDialog([](DialogRequest& r) {
        dynamic_cast<SortRequest&>(r).choice.field = 2;
        return true;
    });
    QVERIFY(OnSort(*doc));
    QCOMPARE(columnOf(doc->finalSet(), 2), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
    QVERIFY(OnRemoveFilter(*doc));
    QCOMPARE(columnOf(doc->finalSet(), 2), values);
}

void TestFilter::editUnderFilterReachesWholeSet()
{
    DocumentFixture fixture;
    auto& [program, ui, doc] = fixture;
    addRecordsWith(*doc, 2, {u"a"_s, u"b"_s, u"a"_s});
    scriptFilter(ui, condition(0, 4, u"a"_s));
    QVERIFY(OnSetFilter(*doc));
    {
        FinalSetChange change(*doc, u"правка"_s);
        change.setField(3, 1, u"edited"_s);
    }
    QVERIFY(OnRemoveFilter(*doc));
    QCOMPARE(columnOf(doc->finalSet(), 3), (QStringList{QString(), QString(), u"edited"_s}));
    // The undo point taken under the filter now restores the whole set.
    ui.answer(Answer::Yes);
    doc->OnUndoLastAction();
    QCOMPARE(columnOf(doc->finalSet(), 3), (QStringList{QString(), QString(), QString()}));
    QCOMPARE(doc->finalSet().recordCount(), qsizetype(3));
}

void TestFilter::filterMakesEarlierUndoImpossible()
{
    DocumentFixture fixture;
    auto& [program, ui, doc] = fixture;
    addRecordsWith(*doc, 2, {u"a"_s});
    doc->RecordUndoPoint(u"правка"_s);
    QVERIFY(doc->isUndoAvailable());
    // An empty text is contained in any text, so this filter hides nothing, and still the undo
    // point is dropped.
    scriptFilter(ui, condition(0, 0, QString()));
    QVERIFY(OnSetFilter(*doc));
    QVERIFY(!doc->isUndoAvailable());
}

void TestFilter::emptySetIsRefused()
{
    DocumentFixture fixture;
    auto& [program, ui, doc] = fixture;
    // No dialog answer is queued: the command has to refuse before it asks for a condition, which
    // the empty dialogNames confirms.
    QVERIFY(!OnSetFilter(*doc));
    QCOMPARE(ui.messageTexts(), QStringList{u"Нет изображений для фильтрации!"_s});
    QVERIFY(ui.dialogNames.isEmpty());
}

void TestFilter::numberValueIsStoredTrimmed()
{
    DocumentFixture fixture;
    auto& [program, ui, doc] = fixture;
    addRecordsWith(*doc, 2, {u"5"_s});
    scriptFilter(ui, condition(1, 0, u"  5 "_s));
    QVERIFY(OnSetFilter(*doc));
    QCOMPARE(doc->filterCondition().value, u"5"_s);
    QCOMPARE(doc->finalSet().recordCount(), qsizetype(1));
}

void TestFilter::removeWithoutFilter()
{
    DocumentFixture fixture;
    auto& [program, ui, doc] = fixture;
    addRecordsWith(*doc, 2, {u"a"_s});
    QVERIFY(!OnRemoveFilter(*doc));
    QCOMPARE(doc->finalSet().recordCount(), qsizetype(1));
    // A filter flag with an empty full set is just cleared.
    filterWith(*doc, CRecordTable(), CRecordTable(doc->finalSet()));
    QVERIFY(!OnRemoveFilter(*doc));
    QVERIFY(!doc->isFilterActive());
    QCOMPARE(doc->finalSet().recordCount(), qsizetype(1));
}

void TestFilter::largeSetKeepsRecordsApartUnderFilter()
{
    // Past 32001 records every record must still be told apart from every other: fill, edit,
    // delete and undo under a filter reach exactly the records shown.
    constexpr int kCount = 33000;
    DocumentFixture fixture;
    auto& [program, ui, doc] = fixture;
    setUpFinalSet(*doc, [&](FinalSetChange& change) {
        for (int i = 0; i < kCount; ++i) {
            std::array<QString, kFieldCount> f;
            for (int c = 0; c < kFieldCount; ++c)
                f[c] = u"%1-%2"_s.arg(i).arg(c);
            f[FieldName] = u"img%1.jpg"_s.arg(i);
            change.set().appendFields(f);
        }
    });
    CRecordTable expected = doc->finalSet();
    const QList<int> shown{3250,  32500, 32501, 32502, 32503, 32504,
                           32505, 32506, 32507, 32508, 32509}; // names beginning "img3250"

    FilterCondition begins;
    begins.field = FieldName;
    begins.op = 2;
    begins.value = u"img3250"_s;
    scriptFilter(ui, begins);
    QVERIFY(OnSetFilter(*doc));
    QCOMPARE(doc->finalSet().recordCount(), qsizetype(shown.size()));

    ui.onDialog([](DialogRequest& r) {
        auto& request = dynamic_cast<PasteDataRequest&>(r);
        request.field = FieldUser1;
        request.value = u"filled"_s;
        return true;
    });
    QVERIFY(FillField(*doc));
    for (int i : shown)
        expected.setField(FieldUser1, i, u"filled"_s);
    QCOMPARE(doc->fullSet(), expected);

    const auto shownAt = [&](int record) {
        return doc->finalSet().column(FieldName).indexOf(u"img%1.jpg"_s.arg(record));
    };
    {
        FinalSetChange change(*doc, u"правка"_s);
        change.setField(5, shownAt(32505), u"edited"_s);
    }
    expected.setField(5, 32505, u"edited"_s);
    QCOMPARE(doc->fullSet(), expected);

    const CRecordTable beforeDelete = expected;
    {
        FinalSetChange change(*doc, u"удаление изображения"_s);
        change.removeRecord(shownAt(32507));
    }
    expected.removeRecord(32507);
    QCOMPARE(doc->fullSet(), expected);

    ui.answer(Answer::Yes);
    doc->OnUndoLastAction();
    QCOMPARE(doc->fullSet(), beforeDelete);
    QCOMPARE(shownAt(32507), shown.indexOf(32507));

    QVERIFY(OnRemoveFilter(*doc));
    QCOMPARE(doc->finalSet(), beforeDelete);
}

QTEST_GUILESS_MAIN(TestFilter)
#include "tst_setops_filter.moc"
