#include "document/CommandIds.h"
#include "document/FinalSetChange.h"
#include "support/DocumentFixture.h"
#include "support/TestProgram.h"

#include <QTest>

using namespace lmx;
using namespace lmx::test;

class TestUndo : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void undoOfDeleteAll()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        addRecords(*doc, {u"c"_qs, u"a"_qs, u"b"_qs});
        {
            FinalSetChange change(*doc, u"очистку итогового набора"_qs);
            doc->finalSet().clear();
        }
        doc->SetModifiedFlag(false);
        ui.clearRecords();

        ui.answer(Answer::No);
        doc->OnUndoLastAction();
        QVERIFY(doc->finalSet().isEmpty());
        QVERIFY2(doc->isUndoAvailable(), "No keeps undo available");
        QCOMPARE(ui.messages.last().text, u"Отменить очистку итогового набора?"_qs);
        QCOMPARE(ui.messages.last().buttons, Buttons::YesNo);

        ui.answer(Answer::Yes);
        doc->OnUndoLastAction();
        QCOMPARE(column(doc->finalSet(), 0), (QStringList{u"c"_qs, u"a"_qs, u"b"_qs}));
        QCOMPARE(column(doc->finalSet(), kIndexKeyColumn),
                 (QStringList{u"0"_qs, u"1"_qs, u"2"_qs}));
        QVERIFY(doc->IsModified());
        QVERIFY(!doc->isUndoAvailable());
        QCOMPARE(ui.lastStatus(),
                 u"Изображений в итоговом наборе:  3    (фильтр НЕ установлен)"_qs);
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
            FinalSetChange change(*doc, u"добавление изображения"_qs);
            addRecords(*doc, {u"a"_qs});
        }
        ui.answer(Answer::Yes);
        doc->OnUndoLastAction();
        QVERIFY(doc->finalSet().isEmpty());
        QCOMPARE(ui.lastStatus(),
                 u"Изображений в итоговом наборе:  0    (фильтр НЕ установлен)"_qs);
        QCOMPARE(ui.redraws.last(), Redraw::AllViews);
    }

    void undoRepaintsOnlyTheFinalPaneWhenPreliminaryHasPictures()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        doc->preliminarySet().column(0).append(u"p.jpg"_qs);
        doc->RecordUndoPoint(u"удаление изображения"_qs);
        ui.answer(Answer::Yes);
        doc->OnUndoLastAction();
        QCOMPARE(ui.redraws, QList<Redraw>{Redraw::FinalPane});
    }

    void deleteUnderFilterThenUndoRestoresBothSets()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        addRecords(*doc, {u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs});
        filterTo(*doc, {1, 2});
        {
            FinalSetChange change(*doc, u"удаление изображения"_qs);
            change.removeRecord(0);
        }
        QCOMPARE(column(doc->fullSet(), 0), (QStringList{u"a"_qs, u"c"_qs, u"d"_qs}));
        ui.answer(Answer::Yes);
        doc->OnUndoLastAction();
        QCOMPARE(column(doc->finalSet(), 0), (QStringList{u"b"_qs, u"c"_qs}));
        QCOMPARE(column(doc->fullSet(), 0), (QStringList{u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs}));
        // The pairing by index keys holds again.
        QCOMPARE(doc->fullSet().findIndexKey(doc->finalSet().indexKey(0)), 1);
    }

    void editUnderFilterRemoveFilterThenUndo()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        addRecords(*doc, {u"a"_qs, u"b"_qs, u"c"_qs});
        filterTo(*doc, {2});
        {
            FinalSetChange change(*doc, u"изменение данных изображения"_qs);
            change.setField(1, 0, u"new"_qs);
        }
        QCOMPARE(doc->fullSet().field(1, 2), u"new"_qs);
        // Removing the filter: the whole catalogue comes back, snapshot B becomes A.
        QVERIFY(doc->LeaveFilter());
        ui.answer(Answer::Yes);
        doc->OnUndoLastAction();
        QCOMPARE(column(doc->finalSet(), 1),
                 (QStringList{u"a-data"_qs, u"b-data"_qs, u"c-data"_qs}));
    }

    void recordUndoPointTakesSnapshots()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        addRecords(*doc, {u"a"_qs});
        doc->RecordUndoPoint(u"вставку из буфера"_qs);
        QCOMPARE(doc->undoPrompt(), u"Отменить вставку из буфера?"_qs);
        QCOMPARE(doc->undoSnapshotA(), doc->finalSet());
        QVERIFY2(doc->undoSnapshotB().isEmpty(), "no full-set snapshot while unfiltered");
        filterTo(*doc, {0});
        doc->RecordUndoPoint(u"удаление данных"_qs);
        QCOMPARE(doc->undoSnapshotB(), doc->fullSet());
    }
};

QTEST_GUILESS_MAIN(TestUndo)
#include "tst_document_undo.moc"
