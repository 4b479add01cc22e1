#include "document/CommandIds.h"
#include "document/FinalSetChange.h"
#include "platform/BackgroundRelease.h"
#include "platform/CommandGuard.h"
#include "support/DocumentFixture.h"
#include "support/TestProgram.h"

#include <QRandomGenerator>
#include <QTest>

#include <optional>

using namespace lmx;
using namespace lmx::test;
using namespace Qt::StringLiterals;

class TestLifecycle : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void newDocumentState()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        QVERIFY(doc->finalSet().isEmpty());
        QVERIFY(doc->preliminarySet().isEmpty());
        QVERIFY(!doc->IsModified());
        QVERIFY(!doc->isUndoAvailable());
        // Without an undo point the prompt has a general wording; once one exists it names the
        // action, as changeProtocolClosingSteps checks.
        QCOMPARE(doc->undoPrompt(), u"Отменить последнее действие?"_s);
        QVERIFY(!doc->isFilterActive());
        QVERIFY(!doc->isManualSortMode());
        QCOMPARE(doc->activePane(), 1);
        QCOMPARE(doc->reserved(), (std::array<int, 3>{0, 0, 0}));
        QCOMPARE(doc->wholeFieldChoice().copyDestination, 1);
        QCOMPARE(doc->wholeFieldChoice().fillField, 1);
    }

    // Closing a set lets go of every string of its sets, undo snapshots included, though
    // not on the closing thread.
    void closedDocumentFreesItsSets()
    {
        TestProgram program;
        ScriptedUserInterface ui;
        QString kept;
        {
            auto doc = program.newDocument(ui);
            addRecords(*doc, {u"%1.jpg"_s.arg(1), u"%1.jpg"_s.arg(2), u"%1.jpg"_s.arg(3)});
            doc->RecordUndoPoint(u"удаление данных"_s);
            kept = doc->finalSet().field(FieldName, 1);
            QVERIFY(!kept.isDetached()); // the set and its snapshot hold it too
        }
        BackgroundRelease::waitIdle();
        QVERIFY(kept.isDetached());
        QCOMPARE(kept, u"2.jpg"_s);
    }

    void reindex()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        setUpFinalSet(*doc, [](FinalSetChange&) {}); // empty: nothing, no message
        addRecords(*doc, {u"a"_s, u"b"_s, u"c"_s});
        QCOMPARE(column(doc->finalSet(), kIndexKeyColumn), (QStringList{u"0"_s, u"1"_s, u"2"_s}));

        filterToAll(*doc);
        setUpFinalSet(*doc, [](FinalSetChange& change) {
            change.set().setIndexKey(0, u"x"_s); // filtered: not renumbered
        });
        QCOMPARE(doc->finalSet().indexKey(0), u"x"_s);
        removeFilter(*doc);

        setUpFinalSet(*doc, [](FinalSetChange& change) {
            change.set().setIndexKey(0, u"x"_s);
            change.set().column(kIndexKeyColumn).removeLast();
        });
        QCOMPARE(ui.messageTexts(), QStringList{u"Ошибка при индексации!"_s});
        QCOMPARE(column(doc->finalSet(), kIndexKeyColumn), (QStringList{u"x"_s, u"1"_s}));
    }

    void reindexKeysEveryRecordOfALargeSet()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        setUpFinalSet(*doc, [](FinalSetChange& change) {
            change.set().column(0) = QStringList(33000, u"n"_s);
            for (int c = 1; c < kColumnCount; ++c)
                change.set().column(c) = QStringList(33000, QString());
        });
        for (qsizetype i : {qsizetype(32000), qsizetype(32001), qsizetype(32002), qsizetype(32999)})
            QCOMPARE(doc->finalSet().indexKey(i), QString::number(i));
        QCOMPARE(doc->finalSet().findIndexKey(u"32999"_s), qsizetype(32999));
    }

    void writeBackAndRemoveUnfilteredChangeNothing()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        addRecords(*doc, {u"a"_s, u"b"_s});
        {
            FinalSetChange change(*doc, FinalSetChange::WithoutUndo{});
            change.setField(1, 1, u"edited"_s);
            change.removeRecord(0);
        }
        QCOMPARE(column(doc->finalSet(), 1), QStringList{u"edited"_s});
        QVERIFY(doc->fullSet().isEmpty());
    }

    void writeBackUnderFilterMatchesLinearScan()
    {
        // The keyed write-back must act on the same record a scan from the top finds.
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        QStringList names;
        for (int i = 0; i < 3000; ++i)
            names.append(u"r%1"_s.arg(i));
        addRecords(*doc, names);
        QList<int> shown;
        // The fixed seed picks the same records on each run, about a third of the 3000.
        QRandomGenerator rng(7);
        for (int i = 0; i < 3000; ++i)
            if (rng.bounded(3) == 0)
                shown.append(i);
        filterTo(*doc, shown);
        // Copied after filtering but before the change, so it still holds the old values and can
        // receive the expected ones by hand.
        CRecordTable reference;
        reference.copyFrom(doc->fullSet());
        {
            FinalSetChange change(*doc, u"заполнение записей"_s);
            for (qsizetype i = 0; i < doc->finalSet().recordCount(); ++i)
                change.setField(3, i, u"v%1"_s.arg(i));
        }
        // Repeats the write-back the slow way: take the key of a shown record, scan the reference
        // from the top, overwrite the fields of the first match. The keys themselves are not
        // copied.
        for (qsizetype i = 0; i < doc->finalSet().recordCount(); ++i) {
            const QString key = doc->finalSet().indexKey(i);
            for (qsizetype j = 0; j < reference.recordCount(); ++j)
                if (reference.indexKey(j) == key) {
                    for (int f = 0; f < kFieldCount; ++f)
                        reference.setField(f, j, doc->finalSet().field(f, i));
                    break;
                }
        }
        QCOMPARE(doc->fullSet(), reference);
        QVERIFY(doc->IsModified());
    }

    void removeUnderFilterTakesFirstMatch()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        addRecords(*doc, {u"a"_s, u"b"_s, u"c"_s, u"d"_s});
        filterTo(*doc, {1, 3});
        CRecordTable full = doc->fullSet();
        full.setIndexKey(0, u"3"_s); // a duplicate key ahead of the real one
        filterWith(*doc, full, CRecordTable(doc->finalSet()));
        {
            FinalSetChange change(*doc, u"удаление изображения"_s);
            change.removeRecord(1);
        }
        QCOMPARE(column(doc->finalSet(), 0), QStringList{u"b"_s});
        QCOMPARE(column(doc->fullSet(), 0), (QStringList{u"b"_s, u"c"_s, u"d"_s}));
    }

    void changeProtocolClosingSteps()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        addRecords(*doc, {u"a"_s, u"b"_s});
        {
            FinalSetChange change(*doc, u"удаление изображения"_s);
            change.removeRecord(0);
        }
        QCOMPARE(doc->finalSet().indexKey(0), u"0"_s);
        QVERIFY(doc->IsModified());
        QVERIFY(doc->isUndoAvailable());
        QCOMPARE(doc->undoPrompt(), u"Отменить удаление изображения?"_s);
        QCOMPARE(ui.redraws, QList<Redraw>{Redraw::AllViews}); // empty preliminary set
        QCOMPARE(ui.lastStatus(), u"Изображений в итоговом наборе:  1    (фильтр НЕ установлен)"_s);

        ui.clearRecords();
        doc->preliminarySet().column(0).append(u"p.jpg"_s);
        filterToAll(*doc);
        doc->SetModifiedFlag(false);
        {
            FinalSetChange change(*doc, FinalSetChange::DeferredUndo{u"сортировку"_s});
            change.keepUnmodified();
        }
        QVERIFY(!doc->IsModified());
        QCOMPARE(ui.redraws, QList<Redraw>{Redraw::FinalPane});
        QCOMPARE(ui.lastStatus(), u"Изображений в итоговом наборе:  1    (фильтр УСТАНОВЛЕН)"_s);
    }

    // Entering a filter inside a change that would record an undo point leaves none: its
    // snapshot is of the set before the filter, which undo under the filter cannot restore.
    void noUndoPointAcrossANewFilter()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        addRecords(*doc, {u"a"_s, u"b"_s});
        for (bool deferred : {false, true}) {
            {
                std::optional<FinalSetChange> change;
                if (deferred)
                    change.emplace(*doc, FinalSetChange::DeferredUndo{u"сортировку"_s});
                else
                    change.emplace(*doc, u"сортировку"_s);
                change->enterFilter();
                change->set().appendRecord(doc->fullSet(), 1);
            }
            QVERIFY2(!doc->isUndoAvailable(), deferred ? "deferred" : "recorded at once");
            QCOMPARE(column(doc->finalSet(), 0), QStringList{u"b"_s});
            QCOMPARE(column(doc->fullSet(), 0), (QStringList{u"a"_s, u"b"_s}));
        }
    }

    void deferredUndoPoint_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<bool>("undoAvailable");
        QTest::addColumn<bool>("modified");
        QTest::newRow("commit") << u"commit"_s << true << true;
        // No branch in the test handles "scope": the destructor alone has to commit the change,
        // with the same result as finish().
        QTest::newRow("scope end") << u"scope"_s << true << true;
        QTest::newRow("commit without undo") << u"without"_s << false << true;
        QTest::newRow("abandoned") << u"abandon"_s << false << false;
        // The edit reached the set before the exception, so the set counts as modified although no
        // undo point is kept.
        QTest::newRow("unwinding") << u"throw"_s << false << true;
    }

    // The snapshot is taken when the change starts, whatever record it then touches; the
    // earlier point is gone in every ending, the new one exists only once the change commits.
    void deferredUndoPoint()
    {
        QFETCH(QString, ending);
        QFETCH(bool, undoAvailable);
        QFETCH(bool, modified);
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        addRecords(*doc, {u"a"_s});
        doc->RecordUndoPoint(u"earlier"_s);
        addRecords(*doc, {u"b"_s});
        doc->SetModifiedFlag(false);
        const CRecordTable before = doc->finalSet();
        const bool ok = runGuarded(ui, [&] {
            FinalSetChange change(*doc, FinalSetChange::DeferredUndo{u"сортировку"_s});
            QCOMPARE(doc->isUndoAvailable(), false);
            change.setField(1, 0, u"changed"_s);
            if (ending == u"commit"_s)
                change.finish();
            else if (ending == u"without"_s)
                change.withoutUndoPoint();
            else if (ending == u"abandon"_s)
                change.abandon();
            else if (ending == u"throw"_s)
                change.setField(0, 5, u"x"_s);
        });
        QCOMPARE(ok, ending != u"throw"_s);
        QCOMPARE(doc->isUndoAvailable(), undoAvailable);
        QCOMPARE(doc->IsModified(), modified);
        QCOMPARE(doc->undoSnapshotA(), before);
        if (undoAvailable) {
            QCOMPARE(doc->undoPrompt(), u"Отменить сортировку?"_s);
            ui.answer(Answer::Yes);
            doc->OnUndoLastAction();
            QCOMPARE(doc->finalSet().field(1, 0), u"a-data"_s);
        }
    }

    void invalidIndexAbandonsTheCommand()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        addRecords(*doc, {u"a"_s});
        const bool ok = runGuarded(ui, [&] {
            FinalSetChange change(*doc, FinalSetChange::WithoutUndo{});
            change.setField(0, 5, u"x"_s);
        });
        QVERIFY(!ok);
        QCOMPARE(ui.messageTexts(), QStringList{u"An invalid argument was encountered."_s});
    }

    void manualSortModeSwitch()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        addRecords(*doc, {u"a"_s, u"b"_s});
        doc->SetModifiedFlag(false);
        doc->OnManualSortOn();
        QVERIFY(doc->isManualSortMode());
        QVERIFY2(!doc->IsModified(), "switching manual sort mode does not mark the set");
        QCOMPARE(ui.redraws, QList<Redraw>{Redraw::FinalPane});
        doc->OnManualSortOff();
        QVERIFY(!doc->isManualSortMode());
    }
};

// Runs under QCoreApplication, so no display is needed. The moc include below is required because
// the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestLifecycle)
#include "tst_document_lifecycle.moc"
