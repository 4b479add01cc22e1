// The command that finds moved pictures, end to end through a scripted user interface: the
// list of missing records, the folder, the search with its Cancel, the confirmation and the
// one undo point.
#include "document/CommandIds.h"
#include "setops/MovedImagesCommand.h"
#include "setops/MovedImagesConfirmRequest.h"
#include "setops/MovedImagesSearchRequest.h"
#include "setops/SearchProgressRequest.h"
#include "support/ScriptedUserInterface.h"
#include "support/TestProgram.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace lmx;
using namespace lmx::test;

namespace {

enum class Stop { None, AtFolder, DuringSearch, AtConfirm };

} // namespace

class TestMovedImagesCommand : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;

    QString make(const QString& relative)
    {
        const QString path = m_root.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write("x");
        return path;
    }

    static void addImages(CLumarexDoc& doc, const QStringList& stored)
    {
        for (const QString& s : stored) {
            std::array<QString, kFieldCount> f;
            f[FieldName] = QStringLiteral("r%1").arg(doc.finalSet().recordCount());
            f[FieldImageFile] = s;
            doc.finalSet().appendFields(f);
        }
        doc.Reindex();
    }

    // new/a.jpg moved, dup.jpg twice in the folder, gone.jpg nowhere, here.jpg in place.
    QStringList makeMovedSet(CLumarexDoc& doc, const QString& tag)
    {
        const QString moved = make(tag + QStringLiteral("/new/sub/A.JPG"));
        make(tag + QStringLiteral("/new/x/dup.jpg"));
        make(tag + QStringLiteral("/new/y/dup.jpg"));
        const QString here = make(tag + QStringLiteral("/here.jpg"));
        const QStringList stored{QStringLiteral("/old/a.jpg"), QStringLiteral("/old/dup.jpg"),
                                 QStringLiteral("/old/gone.jpg"), here};
        addImages(doc, stored);
        return {moved, m_root.filePath(tag + QStringLiteral("/new"))};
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
    void aFolderThatIsNoneIsAskedAgain();
    void nothingMissingIsSaid();
    void underAFilterTheShownRecordsAreSearched();
};

void TestMovedImagesCommand::confirmedProposalsAreWrittenWithOneUndoPoint()
{
    TestProgram program;
    ScriptedUserInterface ui;
    auto doc = program.newDocument(ui);
    const QStringList made = makeMovedSet(*doc, QStringLiteral("t1"));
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
    QCOMPARE(shown.found[0].stored, QStringLiteral("/old/a.jpg"));
    QCOMPARE(shown.found[0].newStored, made[0]);
    QCOMPARE(shown.chosen, QList<bool>{true});
    // Never guessed: the two dup.jpg are shown to the user, the gone one apart.
    QCOMPARE(shown.ambiguous.size(), 1);
    QCOMPARE(shown.ambiguous[0].stored, QStringLiteral("/old/dup.jpg"));
    QCOMPARE(shown.ambiguous[0].candidates.size(), 2);
    QCOMPARE(shown.unfound.size(), 1);
    QCOMPARE(shown.unfound[0].stored, QStringLiteral("/old/gone.jpg"));

    QCOMPARE(fieldOf(*doc), (QStringList{made[0], before[1], before[2], before[3]}));
    QVERIFY(doc->IsModified());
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
    TestProgram program;
    ScriptedUserInterface ui;
    auto doc = program.newDocument(ui);
    const QStringList made = makeMovedSet(*doc, QStringLiteral("t2-%1").arg(stop));
    // Enough files that the walk asks about Cancel before it ends.
    for (int i = 0; i < 1100; ++i)
        make(QStringLiteral("t2-%1/new/many/f%2.jpg").arg(stop).arg(i));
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
    make(QStringLiteral("t3/new/a.jpg"));
    const QString b = make(QStringLiteral("t3/new/b.jpg"));
    TestProgram program;
    ScriptedUserInterface ui;
    auto doc = program.newDocument(ui);
    addImages(*doc, {QStringLiteral("/old/a.jpg"), QStringLiteral("/old/b.jpg")});
    ui.onDialog([&](DialogRequest& r) {
        static_cast<MovedImagesSearchRequest&>(r).folder = m_root.filePath(QStringLiteral("t3"));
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
    QCOMPARE(fieldOf(*doc), (QStringList{QStringLiteral("/old/a.jpg"), b}));
}

void TestMovedImagesCommand::aFolderThatIsNoneIsAskedAgain()
{
    TestProgram program;
    ScriptedUserInterface ui;
    auto doc = program.newDocument(ui);
    addImages(*doc, {QStringLiteral("/old/a.jpg")});
    doc->setPathName(m_root.filePath(QStringLiteral("t4/set.lmx")));
    QString offered;
    const QString wrong = m_root.filePath(QStringLiteral("t4/nowhere"));
    ui.onDialog([&](DialogRequest& r) {
        auto& ask = static_cast<MovedImagesSearchRequest&>(r);
        offered = ask.folder;
        ask.folder = wrong;
        return true;
    });
    ui.onDialog([](DialogRequest&) { return false; });
    FindMovedImages(*doc);
    // The chooser starts beside the set file.
    QCOMPARE(offered, m_root.filePath(QStringLiteral("t4")));
    QCOMPARE(ui.dialogNames, QStringList(2, MovedImagesSearchRequest::name()));
    QCOMPARE(ui.messageTexts(), QStringList{MovedImagesSearchRequest::noFolderMessage(wrong)});
    QVERIFY(ui.scriptExhausted());
}

void TestMovedImagesCommand::nothingMissingIsSaid()
{
    const QString here = make(QStringLiteral("t5/here.jpg"));
    TestProgram program;
    ScriptedUserInterface ui;
    auto doc = program.newDocument(ui);
    addImages(*doc, {here, QString()});
    FindMovedImages(*doc);
    QCOMPARE(ui.messageTexts(), QStringList{moved_images_text::nothingMissing()});
    QVERIFY(ui.dialogNames.isEmpty());
    QVERIFY(!doc->IsModified());
}

// The records the filter hides are neither listed nor changed; the change of a shown one
// reaches the whole set.
void TestMovedImagesCommand::underAFilterTheShownRecordsAreSearched()
{
    const QString a = make(QStringLiteral("t6/new/a.jpg"));
    make(QStringLiteral("t6/new/b.jpg"));
    TestProgram program;
    ScriptedUserInterface ui;
    auto doc = program.newDocument(ui);
    addImages(*doc, {QStringLiteral("/old/a.jpg"), QStringLiteral("/old/b.jpg")});
    doc->fullSet().copyFrom(doc->finalSet());
    doc->finalSet().clear();
    std::array<QString, kFieldCount> shownRecord;
    shownRecord[FieldName] = QStringLiteral("r0");
    shownRecord[FieldImageFile] = QStringLiteral("/old/a.jpg");
    doc->finalSet().appendFields(shownRecord, QStringLiteral("0"));
    doc->setFilterActive(true);
    qsizetype listed = -1;
    ui.onDialog([&](DialogRequest& r) {
        auto& ask = static_cast<MovedImagesSearchRequest&>(r);
        listed = ask.missing.size();
        ask.folder = m_root.filePath(QStringLiteral("t6"));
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
    QCOMPARE(doc->fullSet().field(FieldImageFile, 1), QStringLiteral("/old/b.jpg"));
}

QTEST_GUILESS_MAIN(TestMovedImagesCommand)
#include "tst_setops_movedimages_command.moc"
