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
using namespace Qt::StringLiterals;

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

// Adds to the shared document fixture a quick way to fill the preliminary set.
struct Fixture : DocumentFixture
{
    // The directory and the name are joined as they are, so the directory must end with a slash.
    // It also becomes the document's current directory, which a second call would replace while
    // keeping the entries already there.
    void entries(const QStringList& names, const QString& directory = u"/pics/"_s)
    {
        doc->currentDirectory() = directory;
        for (const QString& name : names)
            AppendPreliminaryEntry(*doc, name, directory + name);
    }
};

} // namespace

// Two records are added to an empty set, because the placeholder belongs only to the record that
// starts the set, and there only to the first two user fields. The entry date is written for later
// records as well, and the index keys count from "0" as text.
void TestAdding::firstRecordGetsPlaceholderAndDate()
{
    Fixture f;
    f.entries({u"a.jpg"_s, u"b.jpg"_s});
    QVERIFY(OnAddSelected(*f.doc, 0));
    QVERIFY(OnAddSelected(*f.doc, 1));
    const CRecordTable& set = f.doc->finalSet();
    QCOMPARE(set.field(FieldUser1, 0), u"(Здесь могут быть данные)"_s);
    QCOMPARE(set.field(FieldUser1 + 1, 0), u"(Здесь могут быть данные)"_s);
    QVERIFY(set.field(FieldUser1 + 2, 0).isEmpty());
    QVERIFY2(set.field(FieldUser1, 1).isEmpty(), "only the first record gets the placeholder");
    QCOMPARE(set.field(FieldDateEntered, 1), u"15.03.2024"_s);
    QCOMPARE(columnOf(set, kIndexKeyColumn), (QStringList{u"0"_s, u"1"_s}));
    QVERIFY(f.doc->IsModified());
    QCOMPARE(f.doc->undoPrompt(), u"Отменить добавление изображения?"_s);
    QCOMPARE(f.ui.redraws.last(), Redraw::FinalPane);
}

// Mode 0 stores the full path. Mode 1 drops the directory and puts a configured prefix before the
// bare name; dropAddsDragRecord changes that prefix through gsDop2.
void TestAdding::storedPath_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("expected");
    QTest::newRow("absolute") << 0 << u"/pics/"_s << u"/pics/a.jpg"_s;
    QTest::newRow("relative prefix") << 1 << u"/pics/"_s << u"Images\\a.jpg"_s;
    // A relative directory is completed from the process's current directory, so the expected path
    // is computed at run time.
    QTest::newRow("relative directory made absolute")
        << 0 << u"pics/"_s << QDir::current().absoluteFilePath(u"pics/a.jpg"_s);
}

void TestAdding::storedPath()
{
    QFETCH(int, mode);
    QFETCH(QString, directory);
    QFETCH(QString, expected);
    Fixture f;
    f.doc->settings().set(IntSetting::giDop1, mode);
    f.entries({u"a.jpg"_s}, directory);
    QVERIFY(OnAddSelected(*f.doc, 0));
    QCOMPARE(f.doc->finalSet().field(FieldImageFile, 0), expected);
}

void TestAdding::duplicateQuestionIsCaseSensitive()
{
    Fixture f;
    addRecordsWith(*f.doc, 0, {u"A.jpg"_s});
    setFinalField(*f.doc, FieldName, 0, u"A.jpg"_s);
    f.entries({u"a.jpg"_s, u"A.jpg"_s});
    QVERIFY(OnAddSelected(*f.doc, 0));
    QVERIFY2(f.ui.messages.isEmpty(), "a.jpg is not A.jpg");
    f.ui.answer(Answer::Yes);
    QVERIFY(OnAddSelected(*f.doc, 1));
    QCOMPARE(f.ui.messages.size(), 1);
    QCOMPARE(f.ui.messages.at(0).text,
             u"Изображение \"A.jpg\" уже присутствует среди выбранных.\nВсе равно "
             "добавить изображение?"_s);
    QCOMPARE(f.ui.messages.at(0).buttons, Buttons::YesNoCancel);
    QCOMPARE(f.doc->finalSet().recordCount(), qsizetype(3));
}

// No and Cancel both refuse the image. They differ only in that Cancel also asks a running series
// of additions to stop.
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
    addRecordsWith(*f.doc, 0, {u"x"_s});
    // The name field as the user edited it counts, not the path.
    setFinalField(*f.doc, FieldName, 0, u"b.jpg"_s);
    f.doc->RecordUndoPoint(u"earlier"_s);
    f.entries({u"b.jpg"_s}, u"/other/"_s);
    f.ui.answer(static_cast<Answer>(answer));
    QCOMPARE(OnAddSelected(*f.doc, 0), added);
    QCOMPARE(f.doc->finalSet().recordCount(), qsizetype(added ? 2 : 1));
    QVERIFY2(f.doc->isUndoAvailable() == added, "a refused adding loses the earlier undo point");
    QCOMPARE(f.doc->isStopAddingRequested(), answer == int(Answer::Cancel));
}

// The set already holds c.jpg. Of the four entries a and b go in, c raises the question, and
// Cancel ends the run before d is reached. What was added until then stays.
void TestAdding::addAllCancelStopsAndUndoesTogether()
{
    Fixture f;
    addRecordsWith(*f.doc, 0, {u"c.jpg"_s});
    f.entries({u"a.jpg"_s, u"b.jpg"_s, u"c.jpg"_s, u"d.jpg"_s});
    f.ui.answer(Answer::Cancel);
    QVERIFY(OnAddAll(*f.doc));
    QCOMPARE(columnOf(f.doc->finalSet(), FieldName),
             (QStringList{u"c.jpg"_s, u"a.jpg"_s, u"b.jpg"_s}));
    // The progress flag and the wait state have to be reset on the cancelled path too, or the
    // document would stay busy.
    QVERIFY(!f.doc->isAddingInProgress());
    QCOMPARE(f.ui.waitDepth, 0);
    QCOMPARE(f.doc->undoPrompt(), u"Отменить добавление изображений?"_s);
    // Undo asks for confirmation, so another answer is queued. One undo takes back both images of
    // the run.
    f.ui.answer(Answer::Yes);
    f.doc->OnUndoLastAction();
    QCOMPARE(columnOf(f.doc->finalSet(), FieldName), QStringList{u"c.jpg"_s});
}

// Adding all of a single entry modifies the document but leaves nothing to undo, unlike
// OnAddSelected with the same entry.
void TestAdding::addAllOfOneEntryLeavesUndoUnavailable()
{
    Fixture f;
    f.entries({u"a.jpg"_s});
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
    setUpFinalSet(*f.doc, [&](FinalSetChange& change) {
        for (int i = 0; i < kRecordLimit - 2; ++i) {
            fields[FieldName] = u"old%1.jpg"_s.arg(i);
            change.set().appendFields(fields);
        }
    });
    QStringList names;
    for (int i = 0; i < added; ++i)
        names.append(u"new%1.jpg"_s.arg(i));
    f.entries(names);
    QVERIFY(OnAddAll(*f.doc));
    QCOMPARE(f.doc->finalSet().recordCount(), qsizetype(kRecordLimit - 2 + added));
    const QStringList expected =
        warned
            ? QStringList{u"Набор содержит более 30000 изображений.\nБудут показаны первые 30000."_s}
            : QStringList{};
    QCOMPARE(f.ui.messageTexts(), expected);
}

void TestAdding::addAllMatchesLinearDuplicateTest()
{
    const QStringList pool{u"a.jpg"_s, u"A.jpg"_s, u"б.png"_s, u"Б.png"_s, u"c.gif"_s, QString()};
    QRandomGenerator random(7);
    for (int round = 0; round < 100; ++round) {
        Fixture f;
        QStringList existing, incoming;
        for (int i = random.bounded(0, 6); i > 0; --i)
            existing.append(pick(random, pool));
        for (int i = random.bounded(1, 10); i > 0; --i)
            incoming.append(pick(random, pool));
        addRecordsWith(*f.doc, 1, existing);
        setUpFinalSet(*f.doc, [&](FinalSetChange& change) {
            for (qsizetype i = 0; i < existing.size(); ++i)
                change.setField(FieldName, i, existing.at(i));
        });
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
    addRecordsWith(*f.doc, 0, {u"x"_s});
    filterToAll(*f.doc);
    f.entries({u"a.jpg"_s});
    DragRecord drag;
    drag.start(*f.doc, 0);
    QVERIFY(!OnAddSelected(*f.doc, 0));
    QVERIFY(!OnAddAll(*f.doc));
    QVERIFY(!AddDroppedImage(*f.doc, drag));
    QVERIFY(!ImportImage(*f.doc));
    QCOMPARE(f.ui.messageTexts(),
             QStringList(4, u"Нельзя добавлять изображения, когда установлен фильтр!"_s));
    QVERIFY(f.ui.dialogNames.isEmpty());
    QCOMPARE(f.doc->finalSet().recordCount(), qsizetype(1));
}

// The messages are compared before the drop, so they cover only the two commands that take entries
// directly. A drag started from nothing must be recognised as unused and add no record.
void TestAdding::emptyPreliminarySet()
{
    Fixture f;
    QVERIFY(!OnAddSelected(*f.doc, 0));
    QVERIFY(!OnAddAll(*f.doc));
    QCOMPARE(f.ui.messageTexts(), QStringList(2, u"Нет изображений для добавления!"_s));
    DragRecord drag;
    drag.start(*f.doc, 0);
    QVERIFY2(!drag.inUse(), "a drag from an empty preliminary set is not in use");
    QVERIFY(!AddDroppedImage(*f.doc, drag));
}

// A drop stores its path by the same settings as the other ways, and as the first record it gets
// the placeholder too. The same drag record is dropped twice, so it must still hold its image
// after the first drop.
void TestAdding::dropAddsDragRecord()
{
    Fixture f;
    f.doc->settings().set(IntSetting::giDop1, 1);
    f.doc->settings().set(StrSetting::gsDop2, u"Pics\\"_s);
    f.entries({u"a.jpg"_s});
    DragRecord drag;
    drag.start(*f.doc, 0);
    QVERIFY(AddDroppedImage(*f.doc, drag));
    QCOMPARE(f.doc->finalSet().field(FieldImageFile, 0), u"Pics\\a.jpg"_s);
    QCOMPARE(f.doc->finalSet().field(FieldUser1, 0), placeholderText());
    QCOMPARE(f.doc->undoPrompt(), u"Отменить добавление изображения?"_s);
    // A second drop of the same name asks Yes/No.
    f.ui.answer(Answer::No);
    QVERIFY(!AddDroppedImage(*f.doc, drag));
    QCOMPARE(f.ui.messages.last().buttons, Buttons::YesNo);
    QCOMPARE(f.doc->finalSet().recordCount(), qsizetype(1));
}

void TestAdding::importAddsChosenFile()
{
    Fixture f;
    addRecordsWith(*f.doc, 0, {u"x"_s});
    // Clears the flag after the preparation, so that IsModified at the end reflects the import
    // alone.
    f.doc->SetModifiedFlag(false);
    QString title;
    // Stands in for the user: it fills in the path and returns true to accept. The cast to a
    // reference throws if some other dialog is opened. The title is kept and checked outside,
    // because QCOMPARE cannot be used in a function that returns a value.
    f.ui.onDialog([&](DialogRequest& r) {
        auto& request = dynamic_cast<ImportImageRequest&>(r);
        title = request.title;
        request.path = u"/somewhere/deep/photo.tif"_s;
        return true;
    });
    QVERIFY(ImportImage(*f.doc));
    QCOMPARE(title, u"Импортировать изображение в итоговый набор"_s);
    QCOMPARE(f.doc->finalSet().recordCount(), qsizetype(2));
    // The name is the last part of the chosen path, while the path itself is stored in full.
    QCOMPARE(f.doc->finalSet().field(FieldName, 1), u"photo.tif"_s);
    QCOMPARE(f.doc->finalSet().field(FieldImageFile, 1), u"/somewhere/deep/photo.tif"_s);
    QCOMPARE(f.doc->finalSet().field(FieldDateEntered, 1), u"15.03.2024"_s);
    // The set already had a record, so the imported one gets no placeholder.
    QVERIFY(f.doc->finalSet().field(FieldUser1, 1).isEmpty());
    QCOMPARE(f.doc->undoPrompt(), u"Отменить импорт изображения?"_s);
    QVERIFY(f.doc->IsModified());
    QCOMPARE(f.ui.lastStatus(), f.doc->statusText());
}

QTEST_GUILESS_MAIN(TestAdding)
#include "tst_setops_adding.moc"
