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

void scriptFilter(ScriptedUserInterface& ui, const FilterCondition& wanted)
{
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
    const QStringList texts{QStringLiteral("ABCD"),   QStringLiteral("xabc"), QStringLiteral("ab"),
                            QStringLiteral("abcabc"), QStringLiteral("abcx"), QString()};
    QTest::newRow("contains, no case") << condition(0, 0, QStringLiteral("abc")) << texts
                                       << Rows{true, true, false, true, true, false};
    QTest::newRow("contains, with case") << condition(0, 0, QStringLiteral("abc"), true) << texts
                                         << Rows{false, true, false, true, true, false};
    QTest::newRow("does not contain") << condition(0, 1, QStringLiteral("abc")) << texts
                                      << Rows{false, false, true, false, false, true};
    QTest::newRow("begins") << condition(0, 2, QStringLiteral("ab")) << texts
                            << Rows{true, false, true, true, true, false};
    QTest::newRow("ends") << condition(0, 3, QStringLiteral("abc")) << texts
                          << Rows{false, true, false, true, false, false};
    QTest::newRow("equals empty") << condition(0, 4, QString()) << texts
                                  << Rows{false, false, false, false, false, true};
    QTest::newRow("differs from empty")
        << condition(0, 5, QString()) << texts << Rows{true, true, true, true, true, false};
    QTest::newRow("empty value is contained everywhere")
        << condition(0, 0, QString()) << texts << Rows{true, true, true, true, true, true};
    QTest::newRow("Cyrillic folds") << condition(0, 4, QStringLiteral("ёлка"))
                                    << QStringList{QStringLiteral("ЁЛКА")} << Rows{true};

    const QStringList numbers{QStringLiteral("10"), QStringLiteral("5.5"),
                              QStringLiteral("5"),  QString(),
                              QStringLiteral("x"),  QStringLiteral(" 5 ")};
    QTest::newRow("number greater") << condition(1, 2, QStringLiteral("5")) << numbers
                                    << Rows{true, true, false, false, false, false};
    QTest::newRow("number equal") << condition(1, 0, QStringLiteral("5")) << numbers
                                  << Rows{false, false, true, false, false, true};
    QTest::newRow("number unequal") << condition(1, 1, QStringLiteral("5")) << numbers
                                    << Rows{true, true, false, false, true, false};
    QTest::newRow("number greater or equal") << condition(1, 3, QStringLiteral("5")) << numbers
                                             << Rows{true, true, true, false, false, true};
    QTest::newRow("number less: x reads 0") << condition(1, 4, QStringLiteral("5")) << numbers
                                            << Rows{false, false, false, false, true, false};
    QTest::newRow("number less or equal") << condition(1, 5, QStringLiteral("5")) << numbers
                                          << Rows{false, false, true, false, true, true};
    QTest::newRow("empty number value passes nothing")
        << condition(1, 1, QString()) << numbers << Rows{false, false, false, false, false, false};

    const QStringList dates{
        QStringLiteral("01.01.2005"), QStringLiteral("нет"),        QString(),
        QStringLiteral("02.01.2005"), QStringLiteral("31.12.2004"), QStringLiteral("2005-01-01")};
    const QString day = QStringLiteral("01.01.2005");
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
    QTest::newRow("value that is no date") << condition(2, 1, QStringLiteral("скоро")) << dates
                                           << Rows{true, true, false, true, true, true};
}

void TestFilter::passes()
{
    QFETCH(FilterCondition, condition);
    QFETCH(QStringList, values);
    QFETCH(Rows, expected);
    const DateReader dates;
    const FilterTest test(condition, dates);
    for (qsizetype i = 0; i < values.size(); ++i)
        QVERIFY2(test.passes(values.at(i)) == expected.at(i),
                 qPrintable(u'"' + values.at(i) + u'"'));
}

void TestFilter::setFilterKeepsPassingRecordsInOrder()
{
    DocumentFixture fixture;
    auto& [program, ui, doc] = fixture;
    addRecordsWith(
        *doc, 2,
        {QStringLiteral("1"), QStringLiteral("7"), QStringLiteral("3"), QStringLiteral("9")});
    doc->SetModifiedFlag(false);
    scriptFilter(ui, condition(1, 2, QStringLiteral("2")));
    QVERIFY(OnSetFilter(*doc));
    QVERIFY(doc->isFilterActive());
    QCOMPARE(columnOf(doc->finalSet(), 2),
             (QStringList{QStringLiteral("7"), QStringLiteral("3"), QStringLiteral("9")}));
    QCOMPARE(columnOf(doc->finalSet(), kIndexKeyColumn),
             (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    QCOMPARE(doc->fullSet().recordCount(), qsizetype(4));
    QCOMPARE(ui.lastStatus(),
             QStringLiteral("Изображений в итоговом наборе:  3    (фильтр УСТАНОВЛЕН)"));
    QVERIFY2(!doc->IsModified(), "a filter changes no data");
    QCOMPARE(ui.waitDepth, 0);

    QVERIFY(OnRemoveFilter(*doc));
    QVERIFY(!doc->isFilterActive());
    QVERIFY(doc->fullSet().isEmpty());
    QCOMPARE(columnOf(doc->finalSet(), 2), (QStringList{QStringLiteral("1"), QStringLiteral("7"),
                                                        QStringLiteral("3"), QStringLiteral("9")}));
    QCOMPARE(ui.lastStatus(),
             QStringLiteral("Изображений в итоговом наборе:  4    (фильтр НЕ установлен)"));
}

void TestFilter::nothingPassesLeavesEmptyFilteredSet()
{
    DocumentFixture fixture;
    auto& [program, ui, doc] = fixture;
    addRecordsWith(*doc, 2, {QStringLiteral("a"), QStringLiteral("b")});
    scriptFilter(ui, condition(0, 4, QStringLiteral("zzz")));
    QVERIFY(OnSetFilter(*doc));
    QVERIFY(doc->finalSet().isEmpty());
    QCOMPARE(ui.lastStatus(),
             QStringLiteral("Изображений в итоговом наборе:  0    (фильтр УСТАНОВЛЕН)"));
    // The empty filtered set may be filtered again: the condition goes over all records.
    scriptFilter(ui, condition(0, 4, QStringLiteral("b")));
    QVERIFY(OnSetFilter(*doc));
    QCOMPARE(columnOf(doc->finalSet(), 2), QStringList{QStringLiteral("b")});
}

void TestFilter::secondFilterAppliesToAllRecords()
{
    DocumentFixture fixture;
    auto& [program, ui, doc] = fixture;
    addRecordsWith(
        *doc, 2,
        {QStringLiteral("a1"), QStringLiteral("b1"), QStringLiteral("a2"), QStringLiteral("b2")});
    scriptFilter(ui, condition(0, 2, QStringLiteral("a")));
    QVERIFY(OnSetFilter(*doc));
    scriptFilter(ui, condition(0, 3, QStringLiteral("2")));
    QVERIFY(OnSetFilter(*doc));
    QCOMPARE(columnOf(doc->finalSet(), 2),
             (QStringList{QStringLiteral("a2"), QStringLiteral("b2")}));
    QCOMPARE(doc->fullSet().recordCount(), qsizetype(4));
}

void TestFilter::sortUnderFilterThenRemoveGivesFullOrder()
{
    DocumentFixture fixture;
    auto& [program, ui, doc] = fixture;
    const QStringList values{QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("d"),
                             QStringLiteral("b")};
    addRecordsWith(*doc, 2, values);
    scriptFilter(ui, condition(0, 1, QStringLiteral("d")));
    QVERIFY(OnSetFilter(*doc));
    ui.onDialog([](DialogRequest& r) {
        dynamic_cast<SortRequest&>(r).choice.field = 2;
        return true;
    });
    QVERIFY(OnSort(*doc));
    QCOMPARE(columnOf(doc->finalSet(), 2),
             (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    QVERIFY(RemoveFilter(*doc));
    QCOMPARE(columnOf(doc->finalSet(), 2), values);
}

void TestFilter::editUnderFilterReachesWholeSet()
{
    DocumentFixture fixture;
    auto& [program, ui, doc] = fixture;
    addRecordsWith(*doc, 2, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a")});
    scriptFilter(ui, condition(0, 4, QStringLiteral("a")));
    QVERIFY(OnSetFilter(*doc));
    {
        FinalSetChange change(*doc, QStringLiteral("правка"));
        change.setField(3, 1, QStringLiteral("edited"));
    }
    QVERIFY(RemoveFilter(*doc));
    QCOMPARE(columnOf(doc->finalSet(), 3),
             (QStringList{QString(), QString(), QStringLiteral("edited")}));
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
    addRecordsWith(*doc, 2, {QStringLiteral("a")});
    doc->RecordUndoPoint(QStringLiteral("правка"));
    QVERIFY(doc->isUndoAvailable());
    scriptFilter(ui, condition(0, 0, QString()));
    QVERIFY(OnSetFilter(*doc));
    QVERIFY(!doc->isUndoAvailable());
}

void TestFilter::emptySetIsRefused()
{
    DocumentFixture fixture;
    auto& [program, ui, doc] = fixture;
    QVERIFY(!OnSetFilter(*doc));
    QCOMPARE(ui.messageTexts(), QStringList{QStringLiteral("Нет изображений для фильтрации!")});
    QVERIFY(ui.dialogNames.isEmpty());
}

void TestFilter::numberValueIsStoredTrimmed()
{
    DocumentFixture fixture;
    auto& [program, ui, doc] = fixture;
    addRecordsWith(*doc, 2, {QStringLiteral("5")});
    scriptFilter(ui, condition(1, 0, QStringLiteral("  5 ")));
    QVERIFY(OnSetFilter(*doc));
    QCOMPARE(doc->filterCondition().value, QStringLiteral("5"));
    QCOMPARE(doc->finalSet().recordCount(), qsizetype(1));
}

void TestFilter::removeWithoutFilter()
{
    DocumentFixture fixture;
    auto& [program, ui, doc] = fixture;
    addRecordsWith(*doc, 2, {QStringLiteral("a")});
    QVERIFY(!RemoveFilter(*doc));
    QCOMPARE(doc->finalSet().recordCount(), qsizetype(1));
    // A filter flag with an empty full set is just cleared.
    doc->setFilterActive(true);
    QVERIFY(!RemoveFilter(*doc));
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
    for (int i = 0; i < kCount; ++i) {
        std::array<QString, kFieldCount> f;
        for (int c = 0; c < kFieldCount; ++c)
            f[c] = QStringLiteral("%1-%2").arg(i).arg(c);
        f[FieldName] = QStringLiteral("img%1.jpg").arg(i);
        doc->finalSet().appendFields(f);
    }
    doc->Reindex();
    CRecordTable expected = doc->finalSet();
    const QList<int> shown{3250,  32500, 32501, 32502, 32503, 32504,
                           32505, 32506, 32507, 32508, 32509}; // names beginning "img3250"

    FilterCondition begins;
    begins.field = FieldName;
    begins.op = 2;
    begins.value = QStringLiteral("img3250");
    scriptFilter(ui, begins);
    QVERIFY(OnSetFilter(*doc));
    QCOMPARE(doc->finalSet().recordCount(), qsizetype(shown.size()));

    ui.onDialog([](DialogRequest& r) {
        auto& request = dynamic_cast<PasteDataRequest&>(r);
        request.field = FieldUser1;
        request.value = QStringLiteral("filled");
        return true;
    });
    QVERIFY(FillField(*doc));
    for (int i : shown)
        expected.setField(FieldUser1, i, QStringLiteral("filled"));
    QCOMPARE(doc->fullSet(), expected);

    const auto shownAt = [&](int record) {
        return doc->finalSet().column(FieldName).indexOf(QStringLiteral("img%1.jpg").arg(record));
    };
    {
        FinalSetChange change(*doc, QStringLiteral("правка"));
        change.setField(5, shownAt(32505), QStringLiteral("edited"));
    }
    expected.setField(5, 32505, QStringLiteral("edited"));
    QCOMPARE(doc->fullSet(), expected);

    const CRecordTable beforeDelete = expected;
    {
        FinalSetChange change(*doc, QStringLiteral("удаление изображения"));
        change.removeRecord(shownAt(32507));
    }
    expected.removeRecord(32507);
    QCOMPARE(doc->fullSet(), expected);

    ui.answer(Answer::Yes);
    doc->OnUndoLastAction();
    QCOMPARE(doc->fullSet(), beforeDelete);
    QCOMPARE(shownAt(32507), shown.indexOf(32507));

    QVERIFY(RemoveFilter(*doc));
    doc->Reindex();
    QCOMPARE(doc->finalSet(), beforeDelete);
}

QTEST_GUILESS_MAIN(TestFilter)
#include "tst_setops_filter.moc"
