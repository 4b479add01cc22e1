// The file operations of both panes: open with the associated program, rename or copy under a
// new name, and copy all files of the final set into a directory.
#include "platform/DesktopShell.h"
#include "setops/ChooseDirectoryRequest.h"
#include "setops/ErrorListRequest.h"
#include "setops/FileOperations.h"
#include "setops/ProgressRequest.h"
#include "setops/RenameRequest.h"
#include "support/DocumentFixture.h"
#include "support/TestProgram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace lmx;
using namespace lmx::test;

namespace {

class RecordingDesktop final : public IDesktopShell
{
public:
    bool openWithAssociatedProgram(const QString& path) override
    {
        opened.append(path);
        return succeeds;
    }
    bool mailAvailable() const override { return false; }
    bool sendMail(const QString&, const QString&) override { return false; }

    QStringList opened;
    bool succeeds = true;
};

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void addImage(CRecordTable& set, const QString& name, const QString& path)
{
    std::array<QString, kFieldCount> f;
    f[FieldName] = name;
    f[FieldImageFile] = path;
    set.appendFields(f);
}

// Answers dialog 199 with a new name and the copy choice.
ScriptedUserInterface::DialogHandler renameTo(const QString& newName, bool copy,
                                              RenameRequest* seen = nullptr)
{
    return [=](DialogRequest& r) {
        auto& request = static_cast<RenameRequest&>(r);
        if (seen)
            *seen = request;
        request.newName = newName;
        request.makeCopy = copy;
        return true;
    };
}

// Runs every step of a progress request as the program does, or the first `cancelAfter`.
ScriptedUserInterface::DialogHandler runSteps(qsizetype cancelAfter = -1)
{
    return [=](DialogRequest& r) {
        auto& request = static_cast<ProgressRequest&>(r);
        const qsizetype n = cancelAfter < 0 ? request.total : cancelAfter;
        for (qsizetype i = 0; i < n; ++i)
            request.step(i);
        request.done = n;
        return n == request.total;
    };
}

ScriptedUserInterface::DialogHandler chooseDirectory(const QString& directory,
                                                     QString* title = nullptr)
{
    return [=](DialogRequest& r) {
        auto& request = static_cast<ChooseDirectoryRequest&>(r);
        if (title)
            *title = request.title;
        request.directory = directory;
        return true;
    };
}

ScriptedUserInterface::DialogHandler captureErrors(QStringList* paths)
{
    return [=](DialogRequest& r) {
        *paths = static_cast<ErrorListRequest&>(r).paths;
        return true;
    };
}

QStringList leftovers(const QString& directory)
{
    return QDir(directory).entryList({QStringLiteral(".lumarex-copy-*")},
                                     QDir::Files | QDir::Hidden);
}

} // namespace

class TestFileOperations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void splitsStoredPaths_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("directory");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension");
        QTest::newRow("windows path")
            << QStringLiteral("C:\\pics\\cat.jpg") << QStringLiteral("C:\\pics\\")
            << QStringLiteral("cat") << QStringLiteral(".jpg");
        QTest::newRow("native path, two dots")
            << QStringLiteral("/home/u/a.b.png") << QStringLiteral("/home/u/")
            << QStringLiteral("a.b") << QStringLiteral(".png");
        QTest::newRow("both separators")
            << QStringLiteral("/srv/old\\Images\\x.gif") << QStringLiteral("/srv/old\\Images\\")
            << QStringLiteral("x") << QStringLiteral(".gif");
        QTest::newRow("relative, no extension")
            << QStringLiteral("Images\\dog") << QStringLiteral("Images\\") << QStringLiteral("dog")
            << QString();
        QTest::newRow("dot file") << QStringLiteral("/p/.hidden") << QStringLiteral("/p/")
                                  << QStringLiteral(".hidden") << QString();
        QTest::newRow("dot in directory only")
            << QStringLiteral("/p.d/file") << QStringLiteral("/p.d/") << QStringLiteral("file")
            << QString();
    }
    void splitsStoredPaths()
    {
        QFETCH(QString, stored);
        const ImagePathParts parts = splitImagePath(stored);
        QTEST(parts.directory, "directory");
        QTEST(parts.name, "name");
        QTEST(parts.extension, "extension");
    }

    // cat.jpg renamed to dog in either pane; only the final set's document is marked.
    void renameMovesFileAndImage_data()
    {
        QTest::addColumn<bool>("finalPane");
        QTest::newRow("final set") << true;
        QTest::newRow("preliminary set") << false;
    }
    void renameMovesFileAndImage()
    {
        QFETCH(bool, finalPane);
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        const QString cat = program.path(QStringLiteral("cat.jpg"));
        writeFile(cat, "CAT");
        CRecordTable& set = finalPane ? doc->finalSet() : doc->preliminarySet();
        addImage(set, QStringLiteral("cat.jpg"), cat);
        addImage(set, QStringLiteral("other.jpg"), program.path(QStringLiteral("other.jpg")));
        RenameRequest seen;
        ui.onDialog(renameTo(QStringLiteral("dog"), false, &seen));

        const RenameOutcome outcome =
            RenameOrCopyFile(*doc, finalPane ? PaneSet::Final : PaneSet::Preliminary, 0);

        QCOMPARE(seen.from, QStringLiteral("cat.jpg"));
        QCOMPARE(seen.newName, QStringLiteral("cat"));
        QCOMPARE(seen.extension, QStringLiteral(".jpg"));
        QVERIFY(outcome.changed);
        QCOMPARE(outcome.oldFile, cat);
        QVERIFY(!QFileInfo::exists(cat));
        const QString dog = program.path(QStringLiteral("dog.jpg"));
        QCOMPARE(readFile(dog), QByteArray("CAT"));
        QCOMPARE(set.field(FieldImageFile, 0), dog);
        QCOMPARE(set.field(FieldName, 0), QStringLiteral("dog.jpg"));
        QCOMPARE(set.field(FieldName, 1), QStringLiteral("other.jpg"));
        QCOMPARE(doc->IsModified(), finalPane);
        QVERIFY(!doc->isUndoAvailable());
        QVERIFY(ui.messages.isEmpty());
    }

    void unchangedNameDoesNothing()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        const QString cat = program.path(QStringLiteral("cat.jpg"));
        writeFile(cat, "CAT");
        addImage(doc->finalSet(), QStringLiteral("cat.jpg"), cat);
        ui.onDialog(renameTo(QStringLiteral("cat"), false));
        QVERIFY(!RenameOrCopyFile(*doc, PaneSet::Final, 0).changed);
        QVERIFY(QFileInfo::exists(cat));
        QVERIFY(!doc->IsModified());
        QVERIFY(ui.messages.isEmpty());
        QVERIFY(ui.redraws.isEmpty());
    }

    // The proposal accepted for an image whose name was edited: the file stays, the name
    // follows the file.
    void proposalForEditedNameKeepsFile()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        const QString cat = program.path(QStringLiteral("cat.jpg"));
        writeFile(cat, "CAT");
        addImage(doc->finalSet(), QStringLiteral("Мой кот"), cat);
        ui.onDialog(renameTo(QStringLiteral("cat"), false));
        QVERIFY(RenameOrCopyFile(*doc, PaneSet::Final, 0).changed);
        QCOMPARE(readFile(cat), QByteArray("CAT"));
        QCOMPARE(doc->finalSet().field(FieldName, 0), QStringLiteral("cat.jpg"));
        QVERIFY(ui.messages.isEmpty());
    }

    void copyKeepsOriginal()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        const QString cat = program.path(QStringLiteral("cat.jpg"));
        writeFile(cat, "CAT");
        const QDateTime changed(QDate(2020, 5, 17), QTime(8, 0));
        {
            QFile f(cat);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(changed, QFileDevice::FileModificationTime));
        }
        addImage(doc->finalSet(), QStringLiteral("cat.jpg"), cat);
        ui.onDialog(renameTo(QStringLiteral("cat2"), true));
        QVERIFY(RenameOrCopyFile(*doc, PaneSet::Final, 0).changed);
        const QString cat2 = program.path(QStringLiteral("cat2.jpg"));
        QCOMPARE(readFile(cat), QByteArray("CAT"));
        QCOMPARE(readFile(cat2), QByteArray("CAT"));
        QCOMPARE(QFileInfo(cat2).lastModified(), changed);
        QCOMPARE(doc->finalSet().field(FieldImageFile, 0), cat2);
        QCOMPARE(doc->finalSet().field(FieldName, 0), QStringLiteral("cat2.jpg"));
        QVERIFY(doc->IsModified());
        QVERIFY(leftovers(program.dir.path()).isEmpty());
    }

    // Neither mode replaces a file that is already there.
    void existingTargetRefused_data()
    {
        QTest::addColumn<bool>("copy");
        QTest::addColumn<QString>("message");
        QTest::newRow("copy") << true << fileops_text::copyFailed();
        QTest::newRow("rename") << false << fileops_text::renameFailed();
    }
    void existingTargetRefused()
    {
        QFETCH(bool, copy);
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        const QString cat = program.path(QStringLiteral("cat.jpg"));
        const QString dog = program.path(QStringLiteral("dog.jpg"));
        writeFile(cat, "CAT");
        writeFile(dog, "DOG");
        addImage(doc->finalSet(), QStringLiteral("cat.jpg"), cat);
        ui.onDialog(renameTo(QStringLiteral("dog"), copy));
        QVERIFY(!RenameOrCopyFile(*doc, PaneSet::Final, 0).changed);
        QFETCH(QString, message);
        QCOMPARE(ui.messageTexts(), QStringList{message});
        QCOMPARE(readFile(cat), QByteArray("CAT"));
        QCOMPARE(readFile(dog), QByteArray("DOG"));
        QCOMPARE(doc->finalSet().field(FieldImageFile, 0), cat);
        QVERIFY(!doc->IsModified());
        QVERIFY(leftovers(program.dir.path()).isEmpty());
    }

    void renameNoReplaceAtFileLevel()
    {
        QTemporaryDir dir;
        const QString a = dir.filePath(QStringLiteral("a")), b = dir.filePath(QStringLiteral("b"));
        writeFile(a, "A");
        writeFile(b, "B");
        QVERIFY(!renameFileNoReplace(a, b));
        QCOMPARE(readFile(b), QByteArray("B"));
        QVERIFY(!copyFileNoReplace(a, b));
        QCOMPARE(readFile(b), QByteArray("B"));
        QVERIFY(!copyFileNoReplace(dir.filePath(QStringLiteral("missing")),
                                   dir.filePath(QStringLiteral("c"))));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("c"))));
        QVERIFY(leftovers(dir.path()).isEmpty());
    }

    // A catalogue made on Windows: the stored form keeps its backslashes and stays relative.
    void relativeBackslashPath()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        QVERIFY(QDir(program.dir.path()).mkdir(QStringLiteral("Images")));
        writeFile(program.path(QStringLiteral("Images/cat.jpg")), "CAT");
        addImage(doc->finalSet(), QStringLiteral("cat.jpg"), QStringLiteral("Images\\cat.jpg"));
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(program.dir.path()));
        ui.onDialog(renameTo(QStringLiteral("dog"), false));
        const bool changed = RenameOrCopyFile(*doc, PaneSet::Final, 0).changed;
        QDir::setCurrent(before);
        QVERIFY(changed);
        QCOMPARE(doc->finalSet().field(FieldImageFile, 0), QStringLiteral("Images\\dog.jpg"));
        QCOMPARE(readFile(program.path(QStringLiteral("Images/dog.jpg"))), QByteArray("CAT"));
    }

    // Under a filter the whole catalogue learns the new file, so removing the filter keeps it.
    void renameUnderFilterReachesFullSet()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        writeFile(program.path(QStringLiteral("a.jpg")), "A");
        writeFile(program.path(QStringLiteral("b.jpg")), "B");
        addImage(doc->finalSet(), QStringLiteral("a.jpg"), program.path(QStringLiteral("a.jpg")));
        addImage(doc->finalSet(), QStringLiteral("b.jpg"), program.path(QStringLiteral("b.jpg")));
        doc->Reindex();
        // Filter to record b only, as the filter command leaves the sets.
        doc->fullSet().copyFrom(doc->finalSet());
        doc->finalSet().removeRecord(0);
        doc->setFilterActive(true);
        // An earlier undo point stays: the rename records none of its own.
        doc->RecordUndoPoint(QStringLiteral("удаление изображения"));
        const QString prompt = doc->undoPrompt();
        ui.onDialog(renameTo(QStringLiteral("c"), false));
        QVERIFY(RenameOrCopyFile(*doc, PaneSet::Final, 0).changed);
        QVERIFY(doc->isUndoAvailable());
        QCOMPARE(doc->undoPrompt(), prompt);
        QCOMPARE(doc->fullSet().field(FieldName, 1), QStringLiteral("c.jpg"));
        QCOMPARE(doc->fullSet().field(FieldImageFile, 1), program.path(QStringLiteral("c.jpg")));
        QCOMPARE(doc->fullSet().field(FieldName, 0), QStringLiteral("a.jpg"));
    }

    void emptySetsAndCancel()
    {
        TestProgram program;
        ScriptedUserInterface ui;
        RecordingDesktop desktop;
        auto doc = program.newDocument(ui);
        QVERIFY(!RenameOrCopyFile(*doc, PaneSet::Preliminary, 0).changed);
        OpenWithAssociatedProgram(*doc, PaneSet::Final, 0, desktop);
        CopyFilesToDirectory(*doc);
        QCOMPARE(ui.messageTexts(),
                 QStringList({fileops_text::emptySet(), fileops_text::nothingToOpen(),
                              fileops_text::nothingToCopy()}));
        QVERIFY(desktop.opened.isEmpty());
        QVERIFY(ui.dialogNames.isEmpty());

        ui.clearRecords();
        writeFile(program.path(QStringLiteral("cat.jpg")), "CAT");
        addImage(doc->finalSet(), QStringLiteral("cat.jpg"),
                 program.path(QStringLiteral("cat.jpg")));
        ui.onDialog([](DialogRequest&) { return false; });
        QVERIFY(!RenameOrCopyFile(*doc, PaneSet::Final, 0).changed);
        QVERIFY(QFileInfo::exists(program.path(QStringLiteral("cat.jpg"))));
        QVERIFY(ui.messages.isEmpty());
    }

    void openHandsResolvedPathToDesktop()
    {
        TestProgram program;
        ScriptedUserInterface ui;
        RecordingDesktop desktop;
        auto doc = program.newDocument(ui);
        addImage(doc->preliminarySet(), QStringLiteral("a.jpg"), QStringLiteral("/pics/a.jpg"));
        addImage(doc->preliminarySet(), QStringLiteral("b.jpg"), QStringLiteral("/pics\\b.jpg"));
        OpenWithAssociatedProgram(*doc, PaneSet::Preliminary, 1, desktop);
        QCOMPARE(desktop.opened, QStringList{QStringLiteral("/pics/b.jpg")});
        QVERIFY(ui.messages.isEmpty());
        desktop.succeeds = false;
        OpenWithAssociatedProgram(*doc, PaneSet::Preliminary, 0, desktop);
        QCOMPARE(ui.messageTexts(), QStringList{fileops_text::cannotOpen()});
    }

    // Copies in order without replacing: an equal field 1 lists the second record, a file
    // already in the target is kept and its source listed.
    void copyAllListsFailures()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        const QDir dir(program.dir.path());
        QVERIFY(dir.mkdir(QStringLiteral("src")) && dir.mkdir(QStringLiteral("dst")));
        const auto src = [&](const char* n) {
            return program.path(QStringLiteral("src/") + QLatin1String(n));
        };
        const auto dst = [&](const char* n) {
            return program.path(QStringLiteral("dst/") + QLatin1String(n));
        };
        writeFile(src("1.jpg"), "ONE");
        writeFile(src("2.jpg"), "TWO");
        writeFile(src("3.jpg"), "THREE");
        writeFile(dst("taken.jpg"), "KEEP");
        addImage(doc->finalSet(), QStringLiteral("same.jpg"), src("1.jpg"));
        addImage(doc->finalSet(), QStringLiteral("same.jpg"), src("2.jpg"));
        addImage(doc->finalSet(), QStringLiteral("taken.jpg"), src("3.jpg"));
        addImage(doc->finalSet(), QStringLiteral("gone.jpg"), src("missing.jpg"));
        const CRecordTable before = doc->finalSet();
        QString title;
        QStringList failed;
        ui.onDialog(chooseDirectory(program.path(QStringLiteral("dst")), &title));
        ui.onDialog(runSteps());
        ui.onDialog(captureErrors(&failed));

        CopyFilesToDirectory(*doc);

        QCOMPARE(title, fileops_text::chooseTargetTitle());
        QCOMPARE(readFile(dst("same.jpg")), QByteArray("ONE"));
        QCOMPARE(readFile(dst("taken.jpg")), QByteArray("KEEP"));
        QVERIFY(!QFileInfo::exists(dst("gone.jpg")));
        QCOMPARE(failed, QStringList({src("2.jpg"), src("3.jpg"), src("missing.jpg")}));
        QCOMPARE(doc->finalSet(), before);
        QVERIFY(!doc->IsModified());
        QVERIFY(leftovers(program.path(QStringLiteral("dst"))).isEmpty());
        QVERIFY(ui.scriptExhausted());
    }

    // Cancel stops after the current file: what was copied stays, nothing untried is listed.
    void copyAllCancelled()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        QVERIFY(QDir(program.dir.path()).mkdir(QStringLiteral("dst")));
        addImage(doc->finalSet(), QStringLiteral("a.jpg"),
                 program.path(QStringLiteral("nope.jpg")));
        writeFile(program.path(QStringLiteral("b.jpg")), "B");
        addImage(doc->finalSet(), QStringLiteral("b.jpg"), program.path(QStringLiteral("b.jpg")));
        addImage(doc->finalSet(), QStringLiteral("c.jpg"),
                 program.path(QStringLiteral("nope.jpg")));
        QStringList failed;
        // The chosen directory already ends with its separator.
        ui.onDialog(chooseDirectory(program.path(QStringLiteral("dst/"))));
        ui.onDialog(runSteps(2));
        ui.onDialog(captureErrors(&failed));
        CopyFilesToDirectory(*doc);
        QCOMPARE(readFile(program.path(QStringLiteral("dst/b.jpg"))), QByteArray("B"));
        QCOMPARE(failed, QStringList{program.path(QStringLiteral("nope.jpg"))});
    }

    void copyAllRefusals()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        for (int i = 0; i <= kRecordLimit; ++i)
            addImage(doc->finalSet(), QStringLiteral("x.jpg"), QStringLiteral("/x.jpg"));
        CopyFilesToDirectory(*doc);
        QCOMPARE(ui.messageTexts(), QStringList{fileops_text::tooManyToCopy()});
        QVERIFY(ui.dialogNames.isEmpty());

        // Cancelling the folder chooser copies nothing.
        ui.clearRecords();
        doc->finalSet().removeRecord(0);
        ui.onDialog([](DialogRequest&) { return false; });
        CopyFilesToDirectory(*doc);
        QCOMPARE(ui.dialogNames, QStringList{ChooseDirectoryRequest::name()});
        QVERIFY(ui.messages.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestFileOperations)
#include "tst_setops_fileops.moc"
