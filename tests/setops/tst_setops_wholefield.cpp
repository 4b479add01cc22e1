#include "SetOpsTestSupport.h"
#include "document/CommandIds.h"
#include "setops/CopyDataRequest.h"
#include "setops/DelDataRequest.h"
#include "setops/ImageBuffer.h"
#include "setops/PasteDataRequest.h"
#include "setops/WholeField.h"
#include "support/DocumentFixture.h"
#include "support/TestProgram.h"

#include <QTest>

using namespace lmx;
using namespace lmx::test;
using namespace Qt::StringLiterals;

class TestWholeField : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptySetIsRefused_data();
    void emptySetIsRefused();
    void copyNameIntoPath();
    void copyRemembersChoiceAndRefusesSameField();
    void clearUserField10Only();
    void fillDateEnteredAndUndo();
    void fillUnderFilterWritesBackShownRecords();
    void fillUnderRandomFilterMatchesLinearWriteBack();
    void bufferCopyAndPasteBetweenDocuments();
    void bufferUnderFilterAndLimit();
    void pasteAtTheLimit_data();
    void pasteAtTheLimit();
};

namespace {

void fillRecords(CLumarexDoc& doc, int count)
{
    setUpFinalSet(doc, [&](FinalSetChange& change) {
        for (int i = 0; i < count; ++i) {
            std::array<QString, kFieldCount> f;
            for (int c = 0; c < kFieldCount; ++c)
                f[c] = u"%1-%2"_s.arg(i).arg(c);
            change.set().appendFields(f);
        }
    });
}

} // namespace

void TestWholeField::emptySetIsRefused_data()
{
    QTest::addColumn<int>("operation"); // index into kOperations
    QTest::addColumn<QString>("message");
    QTest::newRow("copy") << 0 << u"Набор изображений пуст!"_s;
    QTest::newRow("clear") << 1 << u"Набор изображений пуст!"_s;
    QTest::newRow("fill") << 2 << u"Набор изображений пуст!"_s;
    QTest::newRow("to buffer") << 3 << u"Нет изображений для копирования в буффер!"_s;
    // Here the buffer is what is empty; the other four rows fail because the document has no
    // records.
    QTest::newRow("from empty buffer") << 4 << u"Буффер изображений пуст!"_s;
}

void TestWholeField::emptySetIsRefused()
{
    QFETCH(int, operation);
    QFETCH(QString, message);
    // The order must match the operation numbers in the data rows.
    static constexpr bool (*kOperations[])(CLumarexDoc&) = {
        CopyFieldData, DeleteFieldData, FillField, CopyToBuffer, PasteFromBuffer};
    DocumentFixture fixture;
    auto& [program, ui, doc] = fixture;
    QVERIFY(!kOperations[operation](*doc));
    QCOMPARE(ui.messageTexts(), QStringList{message});
    // The refusal has to come before the dialog opens, and it must leave neither an undo step nor
    // a modified mark.
    QVERIFY(ui.dialogNames.isEmpty());
    QVERIFY(!doc->isUndoAvailable());
    QVERIFY(!doc->IsModified());
}

void TestWholeField::copyNameIntoPath()
{
    DocumentFixture fixture;
    auto& [program, ui, doc] = fixture;
    fillRecords(*doc, 3);
    ui.onDialog([](DialogRequest& r) {
        // The cast to a reference throws std::bad_cast if the operation opens a different dialog,
        // so a wrong request cannot pass unnoticed.
        auto& request = dynamic_cast<CopyDataRequest&>(r);
        request.source = FieldName;
        request.target = FieldImageFile;
        return true;
    });
    QVERIFY(CopyFieldData(*doc));
    QCOMPARE(columnOf(doc->finalSet(), FieldImageFile), columnOf(doc->finalSet(), FieldName));
    // The arguments are column, then record. This cell lies outside the target column and must
    // keep its filled text.
    QCOMPARE(doc->finalSet().field(FieldUser1, 2), u"2-1"_s);
    QCOMPARE(doc->undoPrompt(), u"Отменить копирование данных?"_s);
    QVERIFY(doc->IsModified());
    // Zero means that every switch to the wait cursor was matched by a switch back.
    QCOMPARE(ui.waitDepth, 0);
}

void TestWholeField::copyRemembersChoiceAndRefusesSameField()
{
    DocumentFixture fixture;
    auto& [program, ui, doc] = fixture;
    fillRecords(*doc, 2);
    QList<std::pair<int, int>> shown;
    auto dialog = [&](int source, int target, bool ok) {
        // The choice is captured by value because the handler runs after this helper has returned;
        // shown is captured by reference and collects what each dialog offered on opening.
        ui.onDialog([&shown, source, target, ok](DialogRequest& r) {
            auto& request = dynamic_cast<CopyDataRequest&>(r);
            shown.append({request.source, request.target});
            request.source = source;
            request.target = target;
            return ok;
        });
    };
    dialog(2, 4, true);
    QVERIFY(CopyFieldData(*doc));
    dialog(3, 3, true);
    QVERIFY(!CopyFieldData(*doc));
    QCOMPARE(ui.messageTexts(), QStringList{u"Нужно задать два разных поля!"_s});
    dialog(5, 6, false);
    QVERIFY(!CopyFieldData(*doc));
    // The first dialog offers the defaults 0 and 1, and the accepted 2 and 4 come back in the
    // second. Neither the refused 3 and 3 nor the cancelled 5 and 6 replaces them, as the third
    // dialog still offers 2 and 4 and the second had offered them too.
    QCOMPARE(shown, (QList<std::pair<int, int>>{{0, 1}, {2, 4}, {2, 4}}));
}

void TestWholeField::clearUserField10Only()
{
    DocumentFixture fixture;
    auto& [program, ui, doc] = fixture;
    fillRecords(*doc, 2);
    const CRecordTable before = doc->finalSet();
    QStringList offered;
    ui.onDialog([&](DialogRequest& r) {
        auto& request = dynamic_cast<DelDataRequest&>(r);
        offered = request.userFieldNames;
        // This is a position in the list of user fields, not a table column: 9 picks the tenth
        // name and clears FieldUser10.
        request.field = 9;
        return true;
    });
    QVERIFY(DeleteFieldData(*doc));
    QCOMPARE(offered.size(), 10);
    QCOMPARE(offered.first(), u"Поле 1"_s);
    QCOMPARE(offered.last(), u"Поле 10"_s);
    // Every column is compared, so clearing a neighbour by an index error would fail too.
    for (int c = 0; c < kColumnCount; ++c)
        QCOMPARE(columnOf(doc->finalSet(), c),
                 c == FieldUser10 ? QStringList(2, QString()) : columnOf(before, c));
    QCOMPARE(doc->wholeFieldChoice().clearField, 9);
    QCOMPARE(doc->undoPrompt(), u"Отменить удаление данных?"_s);
}

void TestWholeField::fillDateEnteredAndUndo()
{
    DocumentFixture fixture;
    auto& [program, ui, doc] = fixture;
    fillRecords(*doc, 3);
    const CRecordTable before = doc->finalSet();
    ui.onDialog([](DialogRequest& r) {
        auto& request = dynamic_cast<PasteDataRequest&>(r);
        request.value = QString();
        return true;
    });
    // The dialog was accepted, so it is the empty value itself that gets refused, with a message.
    QVERIFY2(!FillField(*doc), "an empty value fills nothing");
    QCOMPARE(ui.messageTexts(), QStringList{u"Не задано значение!"_s});
    ui.onDialog([](DialogRequest& r) {
        auto& request = dynamic_cast<PasteDataRequest&>(r);
        // Unlike the clear request, this one takes a table column.
        request.field = FieldDateEntered;
        request.value = u"01.01.2000"_s;
        return true;
    });
    QVERIFY(FillField(*doc));
    QCOMPARE(columnOf(doc->finalSet(), FieldDateEntered), QStringList(3, u"01.01.2000"_s));
    QCOMPARE(doc->wholeFieldChoice().fillValue, u"01.01.2000"_s);
    QCOMPARE(doc->undoPrompt(), u"Отменить заполнение записей?"_s);
    // Undo asks for confirmation first. Without a queued answer the scripted interface would
    // decline.
    ui.answer(Answer::Yes);
    doc->OnUndoLastAction();
    QCOMPARE(doc->finalSet(), before);
}

void TestWholeField::fillUnderFilterWritesBackShownRecords()
{
    DocumentFixture fixture;
    auto& [program, ui, doc] = fixture;
    fillRecords(*doc, 10);
    // The shown order differs from the order in the full set: row 0 on screen is record 7. Writing
    // back by row position would therefore change the wrong records.
    filterTo(*doc, {7, 2, 5});
    ui.onDialog([](DialogRequest& r) {
        auto& request = dynamic_cast<PasteDataRequest&>(r);
        request.field = 4;
        request.value = u"new"_s;
        return true;
    });
    QVERIFY(FillField(*doc));
    QVERIFY(doc->isFilterActive());
    for (int i = 0; i < 10; ++i) {
        const bool shown = i == 2 || i == 5 || i == 7;
        QCOMPARE(doc->fullSet().field(4, i), shown ? u"new"_s : u"%1-4"_s.arg(i));
    }
}

void TestWholeField::fillUnderRandomFilterMatchesLinearWriteBack()
{
    QRandomGenerator random(99);
    for (int round = 0; round < 50; ++round) {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        const int n = random.bounded(1, 40);
        fillRecords(*doc, n);
        // Deletions under an earlier filter leave gaps in the keys.
        filterToAll(*doc);
        setUpFinalSet(*doc, [&](FinalSetChange& change) {
            const CRecordTable& set = change.set();
            for (int k = random.bounded(0, n / 2 + 1); k > 0 && set.recordCount() > 1; --k)
                change.removeRecord(random.bounded(static_cast<int>(set.recordCount())));
        });
        QList<int> shown;
        for (int i = 0; i < doc->finalSet().recordCount(); ++i)
            if (random.bounded(2))
                shown.append(i);
        std::shuffle(shown.begin(), shown.end(), random);
        if (shown.isEmpty())
            continue;
        filterTo(*doc, shown);
        const int field = random.bounded(kFieldCount);
        const QString value = u"v%1"_s.arg(round);

        CRecordTable expected = doc->fullSet();
        for (int i = 0; i < doc->finalSet().recordCount(); ++i)
            for (int j = 0; j < expected.recordCount(); ++j)
                if (expected.indexKey(j) == doc->finalSet().indexKey(i)) {
                    expected.setField(field, j, value);
                    break;
                }

        ui.onDialog([field, value](DialogRequest& r) {
            auto& request = dynamic_cast<PasteDataRequest&>(r);
            request.field = field;
            request.value = value;
            return true;
        });
        QVERIFY(FillField(*doc));
        QCOMPARE(doc->fullSet(), expected);
    }
}

void TestWholeField::bufferCopyAndPasteBetweenDocuments()
{
    TestProgram program;
    ScriptedUserInterface uiA, uiB;
    auto a = program.newDocument(uiA);
    auto b = program.newDocument(uiB);
    addRecordsWith(*a, 0, {u"a1"_s, u"a2"_s});
    addRecordsWith(*b, 0, {u"b1"_s});
    b->SetModifiedFlag(false);
    QVERIFY(CopyToBuffer(*a));
    QVERIFY2(!a->IsModified() && !a->isUndoAvailable(), "copying to the buffer changes nothing");
    a.reset(); // the buffer outlives the document that filled it
    QVERIFY(PasteFromBuffer(*b));
    QVERIFY(PasteFromBuffer(*b));
    // Each told in passing, without a box to close.
    QCOMPARE(uiA.outcomes, QStringList{u"Скопировано в буфер — записей: 2"_s});
    QCOMPARE(uiB.outcomes, QStringList(2, u"Вставлено из буфера — записей: 2"_s));
    QVERIFY(uiA.messages.isEmpty() && uiB.messages.isEmpty());
    QCOMPARE(columnOf(b->finalSet(), FieldName),
             (QStringList{u"b1"_s, u"a1"_s, u"a2"_s, u"a1"_s, u"a2"_s}));
    QCOMPARE(columnOf(b->finalSet(), kIndexKeyColumn),
             (QStringList{u"0"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s}));
    QVERIFY(b->IsModified());
    QCOMPARE(b->undoPrompt(), u"Отменить вставку из буфера?"_s);
    uiB.answer(Answer::Yes);
    b->OnUndoLastAction();
    QCOMPARE(b->finalSet().recordCount(), qsizetype(3));
}

void TestWholeField::bufferUnderFilterAndLimit()
{
    DocumentFixture fixture;
    auto& [program, ui, doc] = fixture;
    fillRecords(*doc, 10);
    filterTo(*doc, {3, 8});
    QVERIFY(CopyToBuffer(*doc));
    // Only the records the filter shows are copied, in their shown order.
    QCOMPARE(columnOf(program.context.imageBuffer, FieldName), (QStringList{u"3-0"_s, u"8-0"_s}));
    QVERIFY(!PasteFromBuffer(*doc));
    QCOMPARE(ui.messageTexts(),
             QStringList{u"Нельзя добавлять изображения, когда установлен фильтр!"_s});

    // The new document has no filter but shares the buffer, which still holds two records: 29999 +
    // 2 makes 30001.
    auto big = program.newDocument(ui);
    fillRecords(*big, kRecordLimit - 1);
    // Drops the filter message, so that the next comparison sees only what the paste reports.
    ui.clearRecords();
    QVERIFY(PasteFromBuffer(*big));
    QCOMPARE(big->finalSet().recordCount(), qsizetype(kRecordLimit + 1));
    QCOMPARE(
        ui.messageTexts(),
        QStringList{u"Набор содержит более 30000 изображений.\nБудут показаны первые 30000."_s});
}

void TestWholeField::pasteAtTheLimit_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<bool>("warned");
    // 29998 + 2 reaches the limit exactly, while 29999 + 2 passes it by one.
    QTest::newRow("to exactly 30000") << kRecordLimit - 2 << false;
    QTest::newRow("to 30001") << kRecordLimit - 1 << true;
}

// Two records pasted: reaching 30000 is silent, passing it is announced.
void TestWholeField::pasteAtTheLimit()
{
    QFETCH(int, before);
    QFETCH(bool, warned);
    DocumentFixture fixture;
    auto& [program, ui, source] = fixture;
    fillRecords(*source, 2);
    QVERIFY(CopyToBuffer(*source));
    auto doc = program.newDocument(ui);
    fillRecords(*doc, before);
    ui.clearRecords();
    QVERIFY(PasteFromBuffer(*doc));
    // The warning speaks of showing the first 30000, but the set keeps every pasted record.
    QCOMPARE(doc->finalSet().recordCount(), qsizetype(before + 2));
    const QStringList expected =
        warned
            ? QStringList{u"Набор содержит более 30000 изображений.\nБудут показаны первые 30000."_s}
            : QStringList{};
    QCOMPARE(ui.messageTexts(), expected);
}

QTEST_GUILESS_MAIN(TestWholeField)
#include "tst_setops_wholefield.moc"
