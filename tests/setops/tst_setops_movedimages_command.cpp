// The command that finds moved pictures, end to end through a scripted user interface: the
// list of missing records, the folder, the search with its Cancel, the confirmation and the
// one undo point.
#include "MovedImagesSetup.h"
#include "document/CommandIds.h"
#include "setops/MovedImagesCommand.h"
#include "setops/MovedImagesConfirmRequest.h"
#include "setops/MovedImagesSearchRequest.h"
#include "setops/SearchProgressRequest.h"
#include "support/DocumentFixture.h"
#include "support/ScriptedUserInterface.h"
#include "support/TestProgram.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace lmx;
using namespace lmx::test;
using namespace Qt::StringLiterals;

namespace {

// Runs the command FindMovedImages from start to end, with scripted handlers in place of a user.
// Handlers queued with onDialog are used up in order: in a full run the first gets the list of
// missing records and supplies a folder, the second runs the walk, and the third sees the
// proposals and may uncheck some. A handler that returns false cancels at that point, and no
// record changes before the third returns true. The Stop values name these points so that one test
// can take them as data rows. The tests share one temporary folder and keep apart by subfolder.
enum class Stop { None, AtFolder, DuringSearch, AtConfirm };

} // namespace

class TestMovedImagesCommand : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;

    // new/a.jpg moved, dup.jpg twice in the folder, gone.jpg nowhere, here.jpg in place.
    QStringList makeMovedSet(CLumarexDoc& doc, const QString& tag)
    {
        const QString moved = madeFile(m_root, tag + u"/new/sub/A.JPG"_s);
        madeFile(m_root, tag + u"/new/x/dup.jpg"_s);
        madeFile(m_root, tag + u"/new/y/dup.jpg"_s);
        const QString here = madeFile(m_root, tag + u"/here.jpg"_s);
        const QStringList stored{u"/old/a.jpg"_s, u"/old/dup.jpg"_s, u"/old/gone.jpg"_s, here};
        addImageRecords(doc, stored);
        return {moved, m_root.filePath(tag + u"/new"_s)};
    }

    static QStringList fieldOf(const CLumarexDoc& doc)
    {
        QStringList out;
        for (qsizetype i = 0; i < doc.finalSet().recordCount(); ++i)
            out << doc.finalSet().field(FieldImageFile, i);
        return out;
    }

private Q_SLOTS:
    void confirmedProposalsAreWrittenWithOneUndoPoint();
    void stoppingAnywhereChangesNothing_data();
    void stoppingAnywhereChangesNothing();
    void onlyTheCheckedProposalsAreWritten();
    void aFilePickedByHandIsWritten();
    void aFolderThatIsNoneIsAskedAgain();
    void nothingMissingIsSaid();
    void underAFilterTheShownRecordsAreSearched();
};

void TestMovedImagesCommand::confirmedProposalsAreWrittenWithOneUndoPoint()
{
    DocumentFixture fixture;
    auto& [program, ui, doc] = fixture;
    const QStringList made = makeMovedSet(*doc, u"t1"_s);
    const QStringList before = fieldOf(*doc);
    qsizetype lastSeen = -1;
    ui.onDialog([&](DialogRequest& r) {
        auto& ask = static_cast<MovedImagesSearchRequest&>(r);
        if (ask.missing.size() != 3 || ask.missing[0].name != u"r0" ||
            ask.missing[2].stored != u"/old/gone.jpg")
            return false;
        ask.folder = made[1];
        return true;
    });
    ui.onDialog([&](DialogRequest& r) {
        auto& progress = static_cast<SearchProgressRequest&>(r);
        progress.run([&](qsizetype seen) {
            lastSeen = seen;
            return true;
        });
        return true;
    });
    MovedImagesConfirmRequest shown;
    ui.onDialog([&](DialogRequest& r) {
        shown = static_cast<MovedImagesConfirmRequest&>(r);
        return true;
    });
    ui.clearRecords();
    FindMovedImages(*doc);
    QVERIFY2(ui.unexpected.isEmpty(), qPrintable(ui.unexpected));
    QVERIFY(ui.scriptExhausted());
    QCOMPARE(lastSeen, 3); // the last word of the walk counts every file

    QCOMPARE(shown.found.size(), 1);
    QCOMPARE(shown.found[0].stored, u"/old/a.jpg"_s);
    QCOMPARE(shown.found[0].newStored, made[0]);
    QCOMPARE(shown.chosen, QList<bool>{true});
    // Never guessed: the two dup.jpg are shown to the user, the gone one apart.
    QCOMPARE(shown.ambiguous.size(), 1);
    QCOMPARE(shown.ambiguous[0].stored, u"/old/dup.jpg"_s);
    QCOMPARE(shown.ambiguous[0].candidates.size(), 2);
    QCOMPARE(shown.unfound.size(), 1);
    QCOMPARE(shown.unfound[0].stored, u"/old/gone.jpg"_s);

    QCOMPARE(fieldOf(*doc), (QStringList{made[0], before[1], before[2], before[3]}));
    QVERIFY(doc->IsModified());
    QCOMPARE(shown.picked, QList<int>{-1});
    QVERIFY(!ui.redraws.isEmpty());
    QVERIFY(doc->undoPrompt().contains(movedImagesUndoName()));
    ui.answer(Answer::Yes);
    doc->OnUndoLastAction();
    QCOMPARE(fieldOf(*doc), before);
    QVERIFY(!doc->isUndoAvailable());
}

void TestMovedImagesCommand::stoppingAnywhereChangesNothing_data()
{
    QTest::addColumn<int>("stop");
    QTest::newRow("folder dialog cancelled") << int(Stop::AtFolder);
    QTest::newRow("search cancelled") << int(Stop::DuringSearch);
    QTest::newRow("confirmation cancelled") << int(Stop::AtConfirm);
}

void TestMovedImagesCommand::stoppingAnywhereChangesNothing()
{
    QFETCH(int, stop);
    DocumentFixture fixture;
    auto& [program, ui, doc] = fixture;
    const QStringList made = makeMovedSet(*doc, u"t2-%1"_s.arg(stop));
    // Enough files that the walk asks about Cancel before it ends.
    for (int i = 0; i < 1100; ++i)
        madeFile(m_root, u"t2-%1/new/many/f%2.jpg"_s.arg(stop).arg(i));
    const QStringList before = fieldOf(*doc);
    bool walkedOn = false;
    ui.onDialog([&](DialogRequest& r) {
        static_cast<MovedImagesSearchRequest&>(r).folder = made[1];
        return Stop(stop) != Stop::AtFolder;
    });
    if (Stop(stop) != Stop::AtFolder) {
        ui.onDialog([&](DialogRequest& r) {
            bool cancelled = false;
            static_cast<SearchProgressRequest&>(r).run([&](qsizetype) {
                walkedOn = cancelled;
                cancelled = Stop(stop) == Stop::DuringSearch;
                return !cancelled;
            });
            return !cancelled;
        });
    }
    if (Stop(stop) == Stop::AtConfirm)
        ui.onDialog([](DialogRequest&) { return false; });
    FindMovedImages(*doc);
    QVERIFY2(ui.unexpected.isEmpty(), qPrintable(ui.unexpected));
    QVERIFY(ui.scriptExhausted());
    QVERIFY2(!walkedOn, "the walk went on after Cancel");
    QCOMPARE(fieldOf(*doc), before);
    QVERIFY(!doc->IsModified());
    QVERIFY(!doc->isUndoAvailable());
}

void TestMovedImagesCommand::onlyTheCheckedProposalsAreWritten()
{
    madeFile(m_root, u"t3/new/a.jpg"_s);
    const QString b = madeFile(m_root, u"t3/new/b.jpg"_s);
    DocumentFixture fixture;
    auto& [program, ui, doc] = fixture;
    addImageRecords(*doc, {u"/old/a.jpg"_s, u"/old/b.jpg"_s});
    ui.onDialog([&](DialogRequest& r) {
        static_cast<MovedImagesSearchRequest&>(r).folder = m_root.filePath(u"t3"_s);
        return true;
    });
    ui.onDialog([](DialogRequest& r) {
        static_cast<SearchProgressRequest&>(r).run([](qsizetype) { return true; });
        return true;
    });
    ui.onDialog([](DialogRequest& r) {
        static_cast<MovedImagesConfirmRequest&>(r).chosen = {false, true};
        return true;
    });
    FindMovedImages(*doc);
    QCOMPARE(fieldOf(*doc), (QStringList{u"/old/a.jpg"_s, b}));
}

// Of several fitting files the one the user picks is written, in the set's path mode, with
// the proposals in one undo point; a record with nothing picked keeps its path.
void TestMovedImagesCommand::aFilePickedByHandIsWritten()
{
    DocumentFixture fixture;
    auto& [program, ui, doc] = fixture;
    const QStringList made = makeMovedSet(*doc, u"t3b"_s);
    const QStringList before = fieldOf(*doc);
    ui.onDialog([&](DialogRequest& r) {
        static_cast<MovedImagesSearchRequest&>(r).folder = made[1];
        return true;
    });
    ui.onDialog([](DialogRequest& r) {
        static_cast<SearchProgressRequest&>(r).run([](qsizetype) { return true; });
        return true;
    });
    QString picked;
    ui.onDialog([&](DialogRequest& r) {
        auto& confirm = static_cast<MovedImagesConfirmRequest&>(r);
        if (confirm.ambiguous.size() != 1 || confirm.picked != QList<int>{-1})
            return false;
        picked = confirm.ambiguous[0].candidates.value(1);
        confirm.chosen = {false};
        confirm.picked = {1};
        return true;
    });
    FindMovedImages(*doc);
    QVERIFY(picked.endsWith(u"dup.jpg"_s));
    QCOMPARE(fieldOf(*doc), (QStringList{before[0], picked, before[2], before[3]}));
    ui.answer(Answer::Yes);
    doc->OnUndoLastAction();
    QCOMPARE(fieldOf(*doc), before);
}

void TestMovedImagesCommand::aFolderThatIsNoneIsAskedAgain()
{
    DocumentFixture fixture;
    auto& [program, ui, doc] = fixture;
    addImageRecords(*doc, {u"/old/a.jpg"_s});
    doc->setPathName(m_root.filePath(u"t4/set.lmx"_s));
    QString offered;
    const QString wrong = m_root.filePath(u"t4/nowhere"_s);
    ui.onDialog([&](DialogRequest& r) {
        auto& ask = static_cast<MovedImagesSearchRequest&>(r);
        offered = ask.folder;
        ask.folder = wrong;
        return true;
    });
    ui.onDialog([](DialogRequest&) { return false; });
    FindMovedImages(*doc);
    // The chooser starts beside the set file.
    QCOMPARE(offered, m_root.filePath(u"t4"_s));
    QCOMPARE(ui.dialogNames, QStringList(2, MovedImagesSearchRequest::name()));
    QCOMPARE(ui.messageTexts(), QStringList{MovedImagesSearchRequest::noFolderMessage(wrong)});
    QVERIFY(ui.scriptExhausted());
}

void TestMovedImagesCommand::nothingMissingIsSaid()
{
    const QString here = madeFile(m_root, u"t5/here.jpg"_s);
    DocumentFixture fixture;
    auto& [program, ui, doc] = fixture;
    addImageRecords(*doc, {here, QString()});
    FindMovedImages(*doc);
    QCOMPARE(ui.messageTexts(), QStringList{moved_images_text::nothingMissing()});
    QVERIFY(ui.dialogNames.isEmpty());
    QVERIFY(!doc->IsModified());
}

// The records the filter hides are neither listed nor changed; the change of a shown one
// reaches the whole set.
void TestMovedImagesCommand::underAFilterTheShownRecordsAreSearched()
{
    const QString a = madeFile(m_root, u"t6/new/a.jpg"_s);
    madeFile(m_root, u"t6/new/b.jpg"_s);
    DocumentFixture fixture;
    auto& [program, ui, doc] = fixture;
    addImageRecords(*doc, {u"/old/a.jpg"_s, u"/old/b.jpg"_s});
    filterTo(*doc, {0});
    qsizetype listed = -1;
    ui.onDialog([&](DialogRequest& r) {
        auto& ask = static_cast<MovedImagesSearchRequest&>(r);
        listed = ask.missing.size();
        ask.folder = m_root.filePath(u"t6"_s);
        return true;
    });
    ui.onDialog([](DialogRequest& r) {
        static_cast<SearchProgressRequest&>(r).run([](qsizetype) { return true; });
        return true;
    });
    ui.onDialog([](DialogRequest&) { return true; });
    FindMovedImages(*doc);
    QVERIFY2(ui.unexpected.isEmpty(), qPrintable(ui.unexpected));
    QCOMPARE(listed, 1);
    QCOMPARE(doc->finalSet().field(FieldImageFile, 0), a);
    QCOMPARE(doc->fullSet().field(FieldImageFile, 0), a);
    QCOMPARE(doc->fullSet().field(FieldImageFile, 1), u"/old/b.jpg"_s);
}

// A QCoreApplication is enough here, as the dialogs are answered by script. The moc include below
// is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestMovedImagesCommand)
#include "tst_setops_movedimages_command.moc"
