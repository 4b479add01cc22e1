#include "SetOpsTestSupport.h"
#include "document/CommandIds.h"
#include "setops/Adding.h"
#include "setops/DragRecord.h"
#include "setops/ImportImageRequest.h"
#include "setops/Scan.h"
#include "support/TestProgram.h"

#include <QDir>
#include <QTest>

using namespace lmx;
using namespace lmx::test;

class TestAdding : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstRecordGetsPlaceholderAndDate();
    void storedPath_data();
    void storedPath();
    void duplicateQuestionIsCaseSensitive();
    void duplicateAnswers_data();
    void duplicateAnswers();
    void addAllCancelStopsAndUndoesTogether();
    void addAllOfOneEntryLeavesUndoUnavailable();
    void addAllAtTheLimit_data();
    void addAllAtTheLimit();
    void addAllMatchesLinearDuplicateTest();
    void filterRefusesEveryWay();
    void emptyPreliminarySet();
    void dropAddsDragRecord();
    void importAddsChosenFile();
};

namespace {

struct Fixture : DocumentFixture
{
    void entries(const QStringList& names, const QString& directory = QStringLiteral("/pics/"))
    {
        doc->currentDirectory() = directory;
        for (const QString& name : names)
            AppendPreliminaryEntry(*doc, name, directory + name);
    }
};

} // namespace

void TestAdding::firstRecordGetsPlaceholderAndDate()
{
    Fixture f;
    f.entries({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    QVERIFY(OnAddSelected(*f.doc, 0));
    QVERIFY(OnAddSelected(*f.doc, 1));
    const CRecordTable& set = f.doc->finalSet();
    QCOMPARE(set.field(FieldUser1, 0), QStringLiteral("(Здесь могут быть данные)"));
    QCOMPARE(set.field(FieldUser1 + 1, 0), QStringLiteral("(Здесь могут быть данные)"));
    QVERIFY(set.field(FieldUser1 + 2, 0).isEmpty());
    QVERIFY2(set.field(FieldUser1, 1).isEmpty(), "only the first record gets the placeholder");
    QCOMPARE(set.field(FieldDateEntered, 1), QStringLiteral("15.03.2024"));
    QCOMPARE(columnOf(set, kIndexKeyColumn),
             (QStringList{QStringLiteral("0"), QStringLiteral("1")}));
    QVERIFY(f.doc->IsModified());
    QCOMPARE(f.doc->undoPrompt(), QStringLiteral("Отменить добавление изображения?"));
    QCOMPARE(f.ui.redraws.last(), Redraw::FinalPane);
}

void TestAdding::storedPath_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("expected");
    QTest::newRow("absolute") << 0 << QStringLiteral("/pics/") << QStringLiteral("/pics/a.jpg");
    QTest::newRow("relative prefix")
        << 1 << QStringLiteral("/pics/") << QStringLiteral("Images\\a.jpg");
    QTest::newRow("relative directory made absolute")
        << 0 << QStringLiteral("pics/")
        << QDir::current().absoluteFilePath(QStringLiteral("pics/a.jpg"));
}

void TestAdding::storedPath()
{
    QFETCH(int, mode);
    QFETCH(QString, directory);
    QFETCH(QString, expected);
    Fixture f;
    f.doc->settings().set(IntSetting::giDop1, mode);
    f.entries({QStringLiteral("a.jpg")}, directory);
    QVERIFY(OnAddSelected(*f.doc, 0));
    QCOMPARE(f.doc->finalSet().field(FieldImageFile, 0), expected);
}

void TestAdding::duplicateQuestionIsCaseSensitive()
{
    Fixture f;
    addRecordsWith(*f.doc, 0, {QStringLiteral("A.jpg")});
    f.doc->finalSet().setField(FieldName, 0, QStringLiteral("A.jpg"));
    f.entries({QStringLiteral("a.jpg"), QStringLiteral("A.jpg")});
    QVERIFY(OnAddSelected(*f.doc, 0));
    QVERIFY2(f.ui.messages.isEmpty(), "a.jpg is not A.jpg");
    f.ui.answer(Answer::Yes);
    QVERIFY(OnAddSelected(*f.doc, 1));
    QCOMPARE(f.ui.messages.size(), 1);
    QCOMPARE(f.ui.messages.at(0).text,
             QStringLiteral("Изображение \"A.jpg\" уже присутствует среди выбранных.\nВсе равно "
                            "добавить изображение?"));
    QCOMPARE(f.ui.messages.at(0).buttons, Buttons::YesNoCancel);
    QCOMPARE(f.doc->finalSet().recordCount(), qsizetype(3));
}

void TestAdding::duplicateAnswers_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("added");
    QTest::newRow("yes") << int(Answer::Yes) << true;
    QTest::newRow("no") << int(Answer::No) << false;
    QTest::newRow("cancel") << int(Answer::Cancel) << false;
}

void TestAdding::duplicateAnswers()
{
    QFETCH(int, answer);
    QFETCH(bool, added);
    Fixture f;
    addRecordsWith(*f.doc, 0, {QStringLiteral("x")});
    // The name field as the user edited it counts, not the path.
    f.doc->finalSet().setField(FieldName, 0, QStringLiteral("b.jpg"));
    f.doc->RecordUndoPoint(QStringLiteral("earlier"));
    f.entries({QStringLiteral("b.jpg")}, QStringLiteral("/other/"));
    f.ui.answer(static_cast<Answer>(answer));
    QCOMPARE(OnAddSelected(*f.doc, 0), added);
    QCOMPARE(f.doc->finalSet().recordCount(), qsizetype(added ? 2 : 1));
    QVERIFY2(f.doc->isUndoAvailable() == added, "a refused adding loses the earlier undo point");
    QCOMPARE(f.doc->isStopAddingRequested(), answer == int(Answer::Cancel));
}

void TestAdding::addAllCancelStopsAndUndoesTogether()
{
    Fixture f;
    addRecordsWith(*f.doc, 0, {QStringLiteral("c.jpg")});
    f.entries({QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg"),
               QStringLiteral("d.jpg")});
    f.ui.answer(Answer::Cancel);
    QVERIFY(OnAddAll(*f.doc));
    QCOMPARE(
        columnOf(f.doc->finalSet(), FieldName),
        (QStringList{QStringLiteral("c.jpg"), QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}));
    QVERIFY(!f.doc->isAddingInProgress());
    QCOMPARE(f.ui.waitDepth, 0);
    QCOMPARE(f.doc->undoPrompt(), QStringLiteral("Отменить добавление изображений?"));
    f.ui.answer(Answer::Yes);
    f.doc->OnUndoLastAction();
    QCOMPARE(columnOf(f.doc->finalSet(), FieldName), QStringList{QStringLiteral("c.jpg")});
}

void TestAdding::addAllOfOneEntryLeavesUndoUnavailable()
{
    Fixture f;
    f.entries({QStringLiteral("a.jpg")});
    QVERIFY(OnAddAll(*f.doc));
    QCOMPARE(f.doc->finalSet().recordCount(), qsizetype(1));
    QVERIFY(!f.doc->isUndoAvailable());
    QVERIFY(f.doc->IsModified());
}

void TestAdding::addAllAtTheLimit_data()
{
    QTest::addColumn<int>("added");
    QTest::addColumn<bool>("warned");
    QTest::newRow("to exactly 30000") << 2 << false;
    QTest::newRow("to 30001") << 3 << true;
}

// The set may reach 30000 records without a word; only more than that is announced.
void TestAdding::addAllAtTheLimit()
{
    QFETCH(int, added);
    QFETCH(bool, warned);
    Fixture f;
    std::array<QString, kFieldCount> fields;
    for (int i = 0; i < kRecordLimit - 2; ++i) {
        fields[FieldName] = QStringLiteral("old%1.jpg").arg(i);
        f.doc->finalSet().appendFields(fields);
    }
    QStringList names;
    for (int i = 0; i < added; ++i)
        names.append(QStringLiteral("new%1.jpg").arg(i));
    f.entries(names);
    QVERIFY(OnAddAll(*f.doc));
    QCOMPARE(f.doc->finalSet().recordCount(), qsizetype(kRecordLimit - 2 + added));
    const QStringList expected =
        warned ? QStringList{QStringLiteral(
                     "Набор содержит более 30000 изображений.\nБудут показаны первые 30000.")}
               : QStringList{};
    QCOMPARE(f.ui.messageTexts(), expected);
}

void TestAdding::addAllMatchesLinearDuplicateTest()
{
    const QStringList pool{QStringLiteral("a.jpg"), QStringLiteral("A.jpg"),
                           QStringLiteral("б.png"), QStringLiteral("Б.png"),
                           QStringLiteral("c.gif"), QString()};
    QRandomGenerator random(7);
    for (int round = 0; round < 100; ++round) {
        Fixture f;
        QStringList existing, incoming;
        for (int i = random.bounded(0, 6); i > 0; --i)
            existing.append(pick(random, pool));
        for (int i = random.bounded(1, 10); i > 0; --i)
            incoming.append(pick(random, pool));
        addRecordsWith(*f.doc, 1, existing);
        for (qsizetype i = 0; i < existing.size(); ++i)
            f.doc->finalSet().setField(FieldName, i, existing.at(i));
        f.entries(incoming);

        // The documented loop: a linear walk over the names so far, one question per hit.
        QStringList names = existing;
        QStringList questions;
        QList<Answer> answers;
        for (const QString& name : std::as_const(incoming)) {
            if (names.contains(name)) {
                const Answer a = random.bounded(3) == 0 ? Answer::No : Answer::Yes;
                answers.append(a);
                questions.append(duplicateQuestion(name));
                if (a == Answer::No)
                    continue;
            }
            names.append(name);
        }
        for (Answer a : std::as_const(answers))
            f.ui.answer(a);
        OnAddAll(*f.doc);
        QCOMPARE(columnOf(f.doc->finalSet(), FieldName), names);
        QCOMPARE(f.ui.messageTexts(), questions);
    }
}

void TestAdding::filterRefusesEveryWay()
{
    Fixture f;
    addRecordsWith(*f.doc, 0, {QStringLiteral("x")});
    f.doc->fullSet().copyFrom(f.doc->finalSet());
    f.doc->setFilterActive(true);
    f.entries({QStringLiteral("a.jpg")});
    DragRecord drag;
    drag.start(*f.doc, 0);
    QVERIFY(!OnAddSelected(*f.doc, 0));
    QVERIFY(!OnAddAll(*f.doc));
    QVERIFY(!AddDroppedImage(*f.doc, drag));
    QVERIFY(!ImportImage(*f.doc));
    QCOMPARE(
        f.ui.messageTexts(),
        QStringList(4, QStringLiteral("Нельзя добавлять изображения, когда установлен фильтр!")));
    QVERIFY(f.ui.dialogNames.isEmpty());
    QCOMPARE(f.doc->finalSet().recordCount(), qsizetype(1));
}

void TestAdding::emptyPreliminarySet()
{
    Fixture f;
    QVERIFY(!OnAddSelected(*f.doc, 0));
    QVERIFY(!OnAddAll(*f.doc));
    QCOMPARE(f.ui.messageTexts(),
             QStringList(2, QStringLiteral("Нет изображений для добавления!")));
    DragRecord drag;
    drag.start(*f.doc, 0);
    QVERIFY2(!drag.inUse(), "a drag from an empty preliminary set is not in use");
    QVERIFY(!AddDroppedImage(*f.doc, drag));
}

void TestAdding::dropAddsDragRecord()
{
    Fixture f;
    f.doc->settings().set(IntSetting::giDop1, 1);
    f.doc->settings().set(StrSetting::gsDop2, QStringLiteral("Pics\\"));
    f.entries({QStringLiteral("a.jpg")});
    DragRecord drag;
    drag.start(*f.doc, 0);
    QVERIFY(AddDroppedImage(*f.doc, drag));
    QCOMPARE(f.doc->finalSet().field(FieldImageFile, 0), QStringLiteral("Pics\\a.jpg"));
    QCOMPARE(f.doc->finalSet().field(FieldUser1, 0), placeholderText());
    QCOMPARE(f.doc->undoPrompt(), QStringLiteral("Отменить добавление изображения?"));
    // A second drop of the same name asks Yes/No.
    f.ui.answer(Answer::No);
    QVERIFY(!AddDroppedImage(*f.doc, drag));
    QCOMPARE(f.ui.messages.last().buttons, Buttons::YesNo);
    QCOMPARE(f.doc->finalSet().recordCount(), qsizetype(1));
}

void TestAdding::importAddsChosenFile()
{
    Fixture f;
    addRecordsWith(*f.doc, 0, {QStringLiteral("x")});
    f.doc->SetModifiedFlag(false);
    QString title;
    f.ui.onDialog([&](DialogRequest& r) {
        auto& request = dynamic_cast<ImportImageRequest&>(r);
        title = request.title;
        request.path = QStringLiteral("/somewhere/deep/photo.tif");
        return true;
    });
    QVERIFY(ImportImage(*f.doc));
    QCOMPARE(title, QStringLiteral("Импортировать изображение в итоговый набор"));
    QCOMPARE(f.doc->finalSet().recordCount(), qsizetype(2));
    QCOMPARE(f.doc->finalSet().field(FieldName, 1), QStringLiteral("photo.tif"));
    QCOMPARE(f.doc->finalSet().field(FieldImageFile, 1),
             QStringLiteral("/somewhere/deep/photo.tif"));
    QCOMPARE(f.doc->finalSet().field(FieldDateEntered, 1), QStringLiteral("15.03.2024"));
    QVERIFY(f.doc->finalSet().field(FieldUser1, 1).isEmpty());
    QCOMPARE(f.doc->undoPrompt(), QStringLiteral("Отменить импорт изображения?"));
    QVERIFY(f.doc->IsModified());
    QCOMPARE(f.ui.lastStatus(), f.doc->statusText());
}

QTEST_GUILESS_MAIN(TestAdding)
#include "tst_setops_adding.moc"
