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
    for (int i = 0; i < count; ++i) {
        std::array<QString, kFieldCount> f;
        for (int c = 0; c < kFieldCount; ++c)
            f[c] = QStringLiteral("%1-%2").arg(i).arg(c);
        doc.finalSet().appendFields(f);
    }
    doc.Reindex();
}

} // namespace

void TestWholeField::emptySetIsRefused_data()
{
    QTest::addColumn<int>("operation"); // index into kOperations
    QTest::addColumn<QString>("message");
    QTest::newRow("copy") << 0 << QStringLiteral("Набор изображений пуст!");
    QTest::newRow("clear") << 1 << QStringLiteral("Набор изображений пуст!");
    QTest::newRow("fill") << 2 << QStringLiteral("Набор изображений пуст!");
    QTest::newRow("to buffer") << 3 << QStringLiteral("Нет изображений для копирования в буффер!");
    QTest::newRow("from empty buffer") << 4 << QStringLiteral("Буффер изображений пуст!");
}

void TestWholeField::emptySetIsRefused()
{
    QFETCH(int, operation);
    QFETCH(QString, message);
    static constexpr bool (*kOperations[])(CLumarexDoc&) = {
        CopyFieldData, DeleteFieldData, FillField, CopyToBuffer, PasteFromBuffer};
    DocumentFixture fixture;
    auto& [program, ui, doc] = fixture;
    QVERIFY(!kOperations[operation](*doc));
    QCOMPARE(ui.messageTexts(), QStringList{message});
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
        auto& request = dynamic_cast<CopyDataRequest&>(r);
        request.source = FieldName;
        request.target = FieldImageFile;
        return true;
    });
    QVERIFY(CopyFieldData(*doc));
    QCOMPARE(columnOf(doc->finalSet(), FieldImageFile), columnOf(doc->finalSet(), FieldName));
    QCOMPARE(doc->finalSet().field(FieldUser1, 2), QStringLiteral("2-1"));
    QCOMPARE(doc->undoPrompt(), QStringLiteral("Отменить копирование данных?"));
    QVERIFY(doc->IsModified());
    QCOMPARE(ui.waitDepth, 0);
}

void TestWholeField::copyRemembersChoiceAndRefusesSameField()
{
    DocumentFixture fixture;
    auto& [program, ui, doc] = fixture;
    fillRecords(*doc, 2);
    QList<std::pair<int, int>> shown;
    auto dialog = [&](int source, int target, bool ok) {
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
    QCOMPARE(ui.messageTexts(), QStringList{QStringLiteral("Нужно задать два разных поля!")});
    dialog(5, 6, false);
    QVERIFY(!CopyFieldData(*doc));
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
        request.field = 9;
        return true;
    });
    QVERIFY(DeleteFieldData(*doc));
    QCOMPARE(offered.size(), 10);
    QCOMPARE(offered.first(), QStringLiteral("Поле 1"));
    QCOMPARE(offered.last(), QStringLiteral("Поле 10"));
    for (int c = 0; c < kColumnCount; ++c)
        QCOMPARE(columnOf(doc->finalSet(), c),
                 c == FieldUser10 ? QStringList(2, QString()) : columnOf(before, c));
    QCOMPARE(doc->wholeFieldChoice().clearField, 9);
    QCOMPARE(doc->undoPrompt(), QStringLiteral("Отменить удаление данных?"));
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
    QVERIFY2(!FillField(*doc), "an empty value fills nothing");
    QCOMPARE(ui.messageTexts(), QStringList{QStringLiteral("Не задано значение!")});
    ui.onDialog([](DialogRequest& r) {
        auto& request = dynamic_cast<PasteDataRequest&>(r);
        request.field = FieldDateEntered;
        request.value = QStringLiteral("01.01.2000");
        return true;
    });
    QVERIFY(FillField(*doc));
    QCOMPARE(columnOf(doc->finalSet(), FieldDateEntered),
             QStringList(3, QStringLiteral("01.01.2000")));
    QCOMPARE(doc->wholeFieldChoice().fillValue, QStringLiteral("01.01.2000"));
    QCOMPARE(doc->undoPrompt(), QStringLiteral("Отменить заполнение записей?"));
    ui.answer(Answer::Yes);
    doc->OnUndoLastAction();
    QCOMPARE(doc->finalSet(), before);
}

void TestWholeField::fillUnderFilterWritesBackShownRecords()
{
    DocumentFixture fixture;
    auto& [program, ui, doc] = fixture;
    fillRecords(*doc, 10);
    filterTo(*doc, {7, 2, 5});
    ui.onDialog([](DialogRequest& r) {
        auto& request = dynamic_cast<PasteDataRequest&>(r);
        request.field = 4;
        request.value = QStringLiteral("new");
        return true;
    });
    QVERIFY(FillField(*doc));
    QVERIFY(doc->isFilterActive());
    for (int i = 0; i < 10; ++i) {
        const bool shown = i == 2 || i == 5 || i == 7;
        QCOMPARE(doc->fullSet().field(4, i),
                 shown ? QStringLiteral("new") : QStringLiteral("%1-4").arg(i));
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
        for (int k = random.bounded(0, n / 2 + 1); k > 0 && doc->finalSet().recordCount() > 1; --k)
            doc->finalSet().removeRecord(
                random.bounded(static_cast<int>(doc->finalSet().recordCount())));
        QList<int> shown;
        for (int i = 0; i < doc->finalSet().recordCount(); ++i)
            if (random.bounded(2))
                shown.append(i);
        std::shuffle(shown.begin(), shown.end(), random);
        if (shown.isEmpty())
            continue;
        filterTo(*doc, shown);
        const int field = random.bounded(kFieldCount);
        const QString value = QStringLiteral("v%1").arg(round);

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
    addRecordsWith(*a, 0, {QStringLiteral("a1"), QStringLiteral("a2")});
    addRecordsWith(*b, 0, {QStringLiteral("b1")});
    b->SetModifiedFlag(false);
    QVERIFY(CopyToBuffer(*a));
    QVERIFY2(!a->IsModified() && !a->isUndoAvailable(), "copying to the buffer changes nothing");
    a.reset(); // the buffer outlives the document that filled it
    QVERIFY(PasteFromBuffer(*b));
    QVERIFY(PasteFromBuffer(*b));
    QCOMPARE(columnOf(b->finalSet(), FieldName),
             (QStringList{QStringLiteral("b1"), QStringLiteral("a1"), QStringLiteral("a2"),
                          QStringLiteral("a1"), QStringLiteral("a2")}));
    QCOMPARE(columnOf(b->finalSet(), kIndexKeyColumn),
             (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                          QStringLiteral("3"), QStringLiteral("4")}));
    QVERIFY(b->IsModified());
    QCOMPARE(b->undoPrompt(), QStringLiteral("Отменить вставку из буфера?"));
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
    QCOMPARE(columnOf(program.context.imageBuffer, FieldName),
             (QStringList{QStringLiteral("3-0"), QStringLiteral("8-0")}));
    QVERIFY(!PasteFromBuffer(*doc));
    QCOMPARE(ui.messageTexts(),
             QStringList{QStringLiteral("Нельзя добавлять изображения, когда установлен фильтр!")});

    auto big = program.newDocument(ui);
    fillRecords(*big, kRecordLimit - 1);
    ui.clearRecords();
    QVERIFY(PasteFromBuffer(*big));
    QCOMPARE(big->finalSet().recordCount(), qsizetype(kRecordLimit + 1));
    QCOMPARE(ui.messageTexts(),
             QStringList{QStringLiteral(
                 "Набор содержит более 30000 изображений.\nБудут показаны первые 30000.")});
}

void TestWholeField::pasteAtTheLimit_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<bool>("warned");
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
    QCOMPARE(doc->finalSet().recordCount(), qsizetype(before + 2));
    const QStringList expected =
        warned ? QStringList{QStringLiteral(
                     "Набор содержит более 30000 изображений.\nБудут показаны первые 30000.")}
               : QStringList{};
    QCOMPARE(ui.messageTexts(), expected);
}

QTEST_GUILESS_MAIN(TestWholeField)
#include "tst_setops_wholefield.moc"
