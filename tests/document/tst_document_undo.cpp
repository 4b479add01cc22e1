#include "document/CommandIds.h"
#include "document/FinalSetChange.h"
#include "support/DocumentFixture.h"
#include "support/TestProgram.h"

#include <QTest>

using namespace lmx;
using namespace lmx::test;
using namespace Qt::StringLiterals;

class TestUndo : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void undoOfDeleteAll()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        addRecords(*doc, {u"c"_s, u"a"_s, u"b"_s});
        {
            FinalSetChange change(*doc, u"очистку итогового набора"_s);
            change.removeAllRecords();
        }
        doc->SetModifiedFlag(false);
        ui.clearRecords();

        ui.answer(Answer::No);
        doc->OnUndoLastAction();
        QVERIFY(doc->finalSet().isEmpty());
        QVERIFY2(doc->isUndoAvailable(), "No keeps undo available");
        QCOMPARE(ui.messages.last().text, u"Отменить очистку итогового набора?"_s);
        QCOMPARE(ui.messages.last().buttons, Buttons::YesNo);

        ui.answer(Answer::Yes);
        doc->OnUndoLastAction();
        QCOMPARE(column(doc->finalSet(), 0), (QStringList{u"c"_s, u"a"_s, u"b"_s}));
        QCOMPARE(column(doc->finalSet(), kIndexKeyColumn), (QStringList{u"0"_s, u"1"_s, u"2"_s}));
        QVERIFY(doc->IsModified());
        QVERIFY(!doc->isUndoAvailable());
        QCOMPARE(ui.lastStatus(), u"Изображений в итоговом наборе:  3    (фильтр НЕ установлен)"_s);
        QVERIFY(ui.scriptExhausted());

        // Unavailable: no question at all.
        const auto asked = ui.messages.size();
        doc->OnUndoLastAction();
        QCOMPARE(ui.messages.size(), asked);
    }

    void undoOfFirstAdditionShowsZero()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        {
            FinalSetChange change(*doc, u"добавление изображения"_s);
            // Added while the change object is already alive, so the state to return to is the
            // empty set and the count drops from 1 to 0.
            addRecords(*doc, {u"a"_s});
        }
        ui.answer(Answer::Yes);
        doc->OnUndoLastAction();
        QVERIFY(doc->finalSet().isEmpty());
        QCOMPARE(ui.lastStatus(), u"Изображений в итоговом наборе:  0    (фильтр НЕ установлен)"_s);
        QCOMPARE(ui.redraws.last(), Redraw::AllViews);
    }

    void undoRepaintsOnlyTheFinalPaneWhenPreliminaryHasPictures()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        // One preliminary picture is what separates this case from the previous one, where that
        // set stays empty and all views are redrawn.
        doc->preliminarySet().column(0).append(u"p.jpg"_s);
        doc->RecordUndoPoint(u"удаление изображения"_s);
        ui.answer(Answer::Yes);
        doc->OnUndoLastAction();
        QCOMPARE(ui.redraws, QList<Redraw>{Redraw::FinalPane});
    }

    void deleteUnderFilterThenUndoRestoresBothSets()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        addRecords(*doc, {u"a"_s, u"b"_s, u"c"_s, u"d"_s});
        // The final set becomes b, c. Removing its row 0 takes out b, which is row 1 of the full
        // set, leaving a, c, d there.
        filterTo(*doc, {1, 2});
        {
            FinalSetChange change(*doc, u"удаление изображения"_s);
            change.removeRecord(0);
        }
        QCOMPARE(column(doc->fullSet(), 0), (QStringList{u"a"_s, u"c"_s, u"d"_s}));
        ui.answer(Answer::Yes);
        doc->OnUndoLastAction();
        QCOMPARE(column(doc->finalSet(), 0), (QStringList{u"b"_s, u"c"_s}));
        QCOMPARE(column(doc->fullSet(), 0), (QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s}));
        // The pairing by index keys holds again.
        QCOMPARE(doc->fullSet().findIndexKey(doc->finalSet().indexKey(0)), 1);
    }

    void editUnderFilterRemoveFilterThenUndo()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        addRecords(*doc, {u"a"_s, u"b"_s, u"c"_s});
        filterTo(*doc, {2});
        {
            FinalSetChange change(*doc, u"изменение данных изображения"_s);
            change.setField(1, 0, u"new"_s);
        }
        QCOMPARE(doc->fullSet().field(1, 2), u"new"_s);
        // Removing the filter: the whole catalogue comes back, snapshot B becomes A.
        QVERIFY(FinalSetChange(*doc, FinalSetChange::WithoutUndo{}).leaveFilter());
        ui.answer(Answer::Yes);
        doc->OnUndoLastAction();
        QCOMPARE(column(doc->finalSet(), 1), (QStringList{u"a-data"_s, u"b-data"_s, u"c-data"_s}));
    }

    void recordUndoPointTakesSnapshots()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        addRecords(*doc, {u"a"_s});
        doc->RecordUndoPoint(u"вставку из буфера"_s);
        QCOMPARE(doc->undoPrompt(), u"Отменить вставку из буфера?"_s);
        QCOMPARE(doc->undoSnapshotA(), doc->finalSet());
        QVERIFY2(doc->undoSnapshotB().isEmpty(), "no full-set snapshot while unfiltered");
        // The same call fills snapshot B once a filter is on, since the final set alone no longer
        // stands for the whole catalogue.
        filterTo(*doc, {0});
        doc->RecordUndoPoint(u"удаление данных"_s);
        QCOMPARE(doc->undoSnapshotB(), doc->fullSet());
    }
};

QTEST_GUILESS_MAIN(TestUndo)
#include "tst_document_undo.moc"
