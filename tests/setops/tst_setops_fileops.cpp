// The file operations of both panes: open with the associated program, rename or copy under a
// new name, and copy all files of the final set into a directory.
#include "platform/DesktopShell.h"
#include "platform/FileByPath.h"
#include "platform/FileNameBytes.h"
#include "setops/ChooseDirectoryRequest.h"
#include "setops/ErrorListRequest.h"
#include "setops/FileOperations.h"
#include "setops/ProgressRequest.h"
#include "setops/RenameRequest.h"
#include "support/DocumentFixture.h"
#include "support/RawFileNames.h"
#include "support/TestProgram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace lmx;
using namespace lmx::test;
using namespace Qt::StringLiterals;

namespace {

// Notes the paths it is asked to open and launches nothing, so a test can check what reached the
// desktop. Its answer is set through `succeeds`.
class RecordingDesktop final : public IDesktopShell
{
public:
    bool openWithAssociatedProgram(const QString& path) override
    {
        // The path is noted before the answer is given, so a refused open is listed as well.
        opened.append(path);
        return succeeds;
    }
    bool mailAvailable() const override { return false; }
    bool sendMail(const QString&, const QString&) override { return false; }

    QStringList opened;
    bool succeeds = true;
};

// The file is closed on return, so its content is on disk before the operation under test starts.
// A failed open marks the running test as failed and leaves this helper, not the test that called
// it.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(bytes);
}

// The marker text tells a file that cannot be read from one that is empty.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Fills only the name and the image path. The record goes straight into the table, which does not
// mark the document as changed, so the tests can check IsModified right after the operation.
void addImage(CRecordTable& set, const QString& name, const QString& path)
{
    std::array<QString, kFieldCount> f;
    f[FieldName] = name;
    f[FieldImageFile] = path;
    set.appendFields(f);
}

void addImage(CLumarexDoc& doc, const QString& name, const QString& path)
{
    setUpFinalSet(doc, [&](FinalSetChange& change) { addImage(change.set(), name, path); });
}

// Answers dialog 199 with a new name and the copy choice.
ScriptedUserInterface::DialogHandler renameTo(const QString& newName, bool copy,
                                              RenameRequest* seen = nullptr)
{
    // The name and the choice are captured by value because the handler runs long after this
    // function has returned. `seen` is copied as a pointer, so its target has to live until the
    // dialog has run.
    return [=](DialogRequest& r) {
        auto& request = static_cast<RenameRequest&>(r);
        // The copy is taken before the answer is written, since newName holds the proposal first
        // and the answer afterwards.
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
        // A negative value means all steps. For three files runSteps(2) performs steps 0 and 1,
        // sets done to 2 and returns false, which the caller sees as a cancel.
        const qsizetype n = cancelAfter < 0 ? request.total : cancelAfter;
        for (qsizetype i = 0; i < n; ++i)
            request.step(i);
        request.done = n;
        return n == request.total;
    };
}

// Accepts the dialog with the given directory. The title is read only when a test asks for it, and
// its target has to outlive the dialog.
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
    // The list is copied out because the request belongs to the caller and may be gone when the
    // test looks at it. It stays untouched if the dialog does not open.
    return [=](DialogRequest& r) {
        *paths = static_cast<ErrorListRequest&>(r).paths;
        return true;
    };
}

// Finds the temporary files of a copy. Their names start with a dot, so the Hidden flag is needed
// to see them. The tests expect none after a success and none after a failure.
QStringList leftovers(const QString& directory)
{
    return QDir(directory).entryList({u".lumarex-copy-*"_s}, QDir::Files | QDir::Hidden);
}

} // namespace

class TestFileOperations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The cut lies at the last separator of either kind, and the directory keeps it, so the three
    // parts joined give the stored path again. The extension begins at the last dot of the name
    // and includes it: a.b.png gives a.b and .png. A dot at the start of the name or in a
    // directory does not begin an extension.
    void splitsStoredPaths_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("directory");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension");
        QTest::newRow("windows path")
            << u"C:\\pics\\cat.jpg"_s << u"C:\\pics\\"_s << u"cat"_s << u".jpg"_s;
        QTest::newRow("native path, two dots")
            << u"/home/u/a.b.png"_s << u"/home/u/"_s << u"a.b"_s << u".png"_s;
        QTest::newRow("both separators")
            << u"/srv/old\\Images\\x.gif"_s << u"/srv/old\\Images\\"_s << u"x"_s << u".gif"_s;
        QTest::newRow("relative, no extension")
            << u"Images\\dog"_s << u"Images\\"_s << u"dog"_s << QString();
        QTest::newRow("dot file") << u"/p/.hidden"_s << u"/p/"_s << u".hidden"_s << QString();
        QTest::newRow("dot in directory only")
            << u"/p.d/file"_s << u"/p.d/"_s << u"file"_s << QString();
    }
    void splitsStoredPaths()
    {
        QFETCH(QString, stored);
        const ImagePathParts parts = splitImagePath(stored);
        // QTEST compares with the data column of that name, so the expected parts need no QFETCH.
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
        const QString cat = program.path(u"cat.jpg"_s);
        writeFile(cat, "CAT");
        const auto add = [&](const QString& name, const QString& path) {
            if (finalPane)
                addImage(*doc, name, path);
            else
                addImage(doc->preliminarySet(), name, path);
        };
        add(u"cat.jpg"_s, cat);
        add(u"other.jpg"_s, program.path(u"other.jpg"_s));
        const CRecordTable& set = finalPane ? doc->finalSet() : doc->preliminarySet();
        RenameRequest seen;
        ui.onDialog(renameTo(u"dog"_s, false, &seen));

        const RenameOutcome outcome =
            RenameOrCopyFile(*doc, finalPane ? PaneSet::Final : PaneSet::Preliminary, 0);

        QCOMPARE(seen.from, u"cat.jpg"_s);
        QCOMPARE(seen.newName, u"cat"_s);
        QCOMPARE(seen.extension, u".jpg"_s);
        QVERIFY(outcome.changed);
        QCOMPARE(outcome.oldFile, cat);
        QVERIFY(!QFileInfo::exists(cat));
        const QString dog = program.path(u"dog.jpg"_s);
        QCOMPARE(readFile(dog), QByteArray("CAT"));
        QCOMPARE(set.field(FieldImageFile, 0), dog);
        QCOMPARE(set.field(FieldName, 0), u"dog.jpg"_s);
        QCOMPARE(set.field(FieldName, 1), u"other.jpg"_s);
        QCOMPARE(doc->IsModified(), finalPane);
        QVERIFY(!doc->isUndoAvailable());
        QVERIFY(ui.messages.isEmpty());
    }

    // A rename in the final set ends as every change of it does: the status text, the redraw
    // and the renumbering, which reports a key column that does not cover the records.
    void renameInFinalSetEndsAsEveryChange()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        writeFile(program.path(u"a.jpg"_s), "A");
        addImage(*doc, u"a.jpg"_s, program.path(u"a.jpg"_s));
        addImage(*doc, u"b.jpg"_s, program.path(u"b.jpg"_s));
        ui.onDialog(renameTo(u"c"_s, false));
        QVERIFY(RenameOrCopyFile(*doc, PaneSet::Final, 0).changed);
        QCOMPARE(ui.statusTexts,
                 QStringList{u"Изображений в итоговом наборе:  2    (фильтр НЕ установлен)"_s});
        QCOMPARE(ui.redraws, QList<Redraw>{Redraw::AllViews});
        QVERIFY(ui.messages.isEmpty());

        setUpFinalSet(*doc, [](FinalSetChange& change) {
            change.set().column(kIndexKeyColumn).removeLast();
        });
        ui.clearRecords();
        ui.onDialog(renameTo(u"d"_s, false));
        QVERIFY(RenameOrCopyFile(*doc, PaneSet::Final, 0).changed);
        QCOMPARE(ui.messageTexts(), QStringList{u"Ошибка при индексации!"_s});
        QCOMPARE(doc->finalSet().field(FieldName, 0), u"d.jpg"_s);
    }

    // The sidecar goes with its picture: NAME.EXT.xmp moved or copied to the new name's, a
    // NAME.xmp (maybe another picture's too) always copied; one already there is not replaced,
    // and the user is told that the sidecar stayed.
    void sidecarGoesWithItsPicture_data()
    {
        QTest::addColumn<bool>("copy");
        QTest::addColumn<QString>("sidecar");
        QTest::addColumn<bool>("targetTaken");
        QTest::newRow("rename, NAME.EXT.xmp") << false << u"cat.jpg.xmp"_s << false;
        QTest::newRow("copy, NAME.EXT.xmp") << true << u"cat.jpg.xmp"_s << false;
        QTest::newRow("rename, NAME.xmp") << false << u"cat.xmp"_s << false;
        QTest::newRow("rename, target's sidecar there") << false << u"cat.jpg.xmp"_s << true;
    }
    void sidecarGoesWithItsPicture()
    {
        QFETCH(bool, copy);
        QFETCH(QString, sidecar);
        QFETCH(bool, targetTaken);
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        const QString cat = program.path(u"cat.jpg"_s);
        writeFile(cat, "CAT");
        writeFile(program.path(sidecar), "XMP");
        if (targetTaken)
            writeFile(program.path(u"dog.jpg.xmp"_s), "OTHER");
        addImage(*doc, u"cat.jpg"_s, cat);
        ui.onDialog(renameTo(u"dog"_s, copy));
        QVERIFY(RenameOrCopyFile(*doc, PaneSet::Final, 0).changed);
        QCOMPARE(readFile(program.path(u"dog.jpg"_s)), QByteArray("CAT"));
        QCOMPARE(readFile(program.path(u"dog.jpg.xmp"_s)),
                 QByteArray(targetTaken ? "OTHER" : "XMP"));
        const bool kept = copy || targetTaken || sidecar == u"cat.xmp"_s;
        QCOMPARE(readFile(program.path(sidecar)), QByteArray(kept ? "XMP" : "<missing>"));
        QCOMPARE(ui.messageTexts(),
                 targetTaken
                     ? QStringList{fileops_text::sidecarNotCarried(program.path(u"dog.jpg.xmp"_s))}
                     : QStringList());
    }

    void unchangedNameDoesNothing()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        const QString cat = program.path(u"cat.jpg"_s);
        writeFile(cat, "CAT");
        addImage(*doc, u"cat.jpg"_s, cat);
        ui.onDialog(renameTo(u"cat"_s, false));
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
        const QString cat = program.path(u"cat.jpg"_s);
        writeFile(cat, "CAT");
        addImage(*doc, u"Мой кот"_s, cat);
        ui.onDialog(renameTo(u"cat"_s, false));
        QVERIFY(RenameOrCopyFile(*doc, PaneSet::Final, 0).changed);
        QCOMPARE(readFile(cat), QByteArray("CAT"));
        QCOMPARE(doc->finalSet().field(FieldName, 0), u"cat.jpg"_s);
        QVERIFY(ui.messages.isEmpty());
    }

    void copyKeepsOriginal()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        const QString cat = program.path(u"cat.jpg"_s);
        writeFile(cat, "CAT");
        const QDateTime changed(QDate(2020, 5, 17), QTime(8, 0));
        {
            QFile f(cat);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(changed, QFileDevice::FileModificationTime));
        }
        addImage(*doc, u"cat.jpg"_s, cat);
        ui.onDialog(renameTo(u"cat2"_s, true));
        QVERIFY(RenameOrCopyFile(*doc, PaneSet::Final, 0).changed);
        const QString cat2 = program.path(u"cat2.jpg"_s);
        QCOMPARE(readFile(cat), QByteArray("CAT"));
        QCOMPARE(readFile(cat2), QByteArray("CAT"));
        QCOMPARE(QFileInfo(cat2).lastModified(), changed);
        QCOMPARE(doc->finalSet().field(FieldImageFile, 0), cat2);
        QCOMPARE(doc->finalSet().field(FieldName, 0), u"cat2.jpg"_s);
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
        const QString cat = program.path(u"cat.jpg"_s);
        const QString dog = program.path(u"dog.jpg"_s);
        writeFile(cat, "CAT");
        writeFile(dog, "DOG");
        addImage(*doc, u"cat.jpg"_s, cat);
        ui.onDialog(renameTo(u"dog"_s, copy));
        QVERIFY(!RenameOrCopyFile(*doc, PaneSet::Final, 0).changed);
        QFETCH(QString, message);
        QCOMPARE(ui.messageTexts(), QStringList{message});
        QCOMPARE(readFile(cat), QByteArray("CAT"));
        QCOMPARE(readFile(dog), QByteArray("DOG"));
        QCOMPARE(doc->finalSet().field(FieldImageFile, 0), cat);
        QVERIFY(!doc->IsModified());
        QVERIFY(leftovers(program.dir.path()).isEmpty());
    }

    // Calls the two file functions directly, without a document or dialog. Each returns false when
    // the target exists, and copying a missing source must not leave an empty target behind.
    void renameNoReplaceAtFileLevel()
    {
        QTemporaryDir dir;
        const QString a = dir.filePath(u"a"_s), b = dir.filePath(u"b"_s);
        writeFile(a, "A");
        writeFile(b, "B");
        QVERIFY(!renameFileNoReplace(a, b));
        QCOMPARE(readFile(b), QByteArray("B"));
        QVERIFY(!copyFileNoReplace(a, b));
        QCOMPARE(readFile(b), QByteArray("B"));
        QVERIFY(!copyFileNoReplace(dir.filePath(u"missing"_s), dir.filePath(u"c"_s)));
        QVERIFY(!QFileInfo::exists(dir.filePath(u"c"_s)));
        QVERIFY(leftovers(dir.path()).isEmpty());
    }

    // A catalogue made on Windows: the stored form keeps its backslashes and stays relative.
    void relativeBackslashPath()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        QVERIFY(QDir(program.dir.path()).mkdir(u"Images"_s));
        writeFile(program.path(u"Images/cat.jpg"_s), "CAT");
        addImage(*doc, u"cat.jpg"_s, u"Images\\cat.jpg"_s);
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(program.dir.path()));
        ui.onDialog(renameTo(u"dog"_s, false));
        const bool changed = RenameOrCopyFile(*doc, PaneSet::Final, 0).changed;
        QDir::setCurrent(before);
        QVERIFY(changed);
        QCOMPARE(doc->finalSet().field(FieldImageFile, 0), u"Images\\dog.jpg"_s);
        QCOMPARE(readFile(program.path(u"Images/dog.jpg"_s)), QByteArray("CAT"));
    }

    // Under a filter the whole catalogue learns the new file, so removing the filter keeps it.
    void renameUnderFilterReachesFullSet()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        writeFile(program.path(u"a.jpg"_s), "A");
        writeFile(program.path(u"b.jpg"_s), "B");
        addImage(*doc, u"a.jpg"_s, program.path(u"a.jpg"_s));
        addImage(*doc, u"b.jpg"_s, program.path(u"b.jpg"_s));
        // Filter to record b only, as the filter command leaves the sets.
        filterTo(*doc, {1});
        // An earlier undo point stays: the rename records none of its own.
        doc->RecordUndoPoint(u"удаление изображения"_s);
        const QString prompt = doc->undoPrompt();
        ui.onDialog(renameTo(u"c"_s, false));
        QVERIFY(RenameOrCopyFile(*doc, PaneSet::Final, 0).changed);
        QVERIFY(doc->isUndoAvailable());
        QCOMPARE(doc->undoPrompt(), prompt);
        QCOMPARE(doc->fullSet().field(FieldName, 1), u"c.jpg"_s);
        QCOMPARE(doc->fullSet().field(FieldImageFile, 1), program.path(u"c.jpg"_s));
        QCOMPARE(doc->fullSet().field(FieldName, 0), u"a.jpg"_s);
    }

    void emptySetsAndCancel()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        RecordingDesktop desktop;
        QVERIFY(!RenameOrCopyFile(*doc, PaneSet::Preliminary, 0).changed);
        OpenWithAssociatedProgram(*doc, PaneSet::Final, 0, desktop);
        CopyFilesToDirectory(*doc);
        QCOMPARE(ui.messageTexts(),
                 QStringList({fileops_text::emptySet(), fileops_text::nothingToOpen(),
                              fileops_text::nothingToCopy()}));
        QVERIFY(desktop.opened.isEmpty());
        QVERIFY(ui.dialogNames.isEmpty());

        ui.clearRecords();
        writeFile(program.path(u"cat.jpg"_s), "CAT");
        addImage(*doc, u"cat.jpg"_s, program.path(u"cat.jpg"_s));
        ui.onDialog([](DialogRequest&) { return false; });
        QVERIFY(!RenameOrCopyFile(*doc, PaneSet::Final, 0).changed);
        QVERIFY(QFileInfo::exists(program.path(u"cat.jpg"_s)));
        QVERIFY(ui.messages.isEmpty());
    }

    void openHandsResolvedPathToDesktop()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        RecordingDesktop desktop;
        addImage(doc->preliminarySet(), u"a.jpg"_s, u"/pics/a.jpg"_s);
        addImage(doc->preliminarySet(), u"b.jpg"_s, u"/pics\\b.jpg"_s);
        // Index 1 is the second image. Its stored path mixes both separators, and the desktop must
        // receive it with slashes only.
        OpenWithAssociatedProgram(*doc, PaneSet::Preliminary, 1, desktop);
        QCOMPARE(desktop.opened, QStringList{u"/pics/b.jpg"_s});
        QVERIFY(ui.messages.isEmpty());
        // From here on the desktop reports failure, which has to reach the user as a message.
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
        QVERIFY(dir.mkdir(u"src"_s) && dir.mkdir(u"dst"_s));
        const auto src = [&](const char* n) { return program.path(u"src/"_s + QLatin1String(n)); };
        const auto dst = [&](const char* n) { return program.path(u"dst/"_s + QLatin1String(n)); };
        writeFile(src("1.jpg"), "ONE");
        writeFile(src("2.jpg"), "TWO");
        writeFile(src("3.jpg"), "THREE");
        writeFile(dst("taken.jpg"), "KEEP");
        writeFile(src("1.jpg.xmp"), "XMP1");
        writeFile(src("4.jpg"), "FOUR");
        writeFile(src("4.jpg.xmp"), "XMP4");
        writeFile(dst("four.jpg.xmp"), "KEEP4");
        addImage(*doc, u"same.jpg"_s, src("1.jpg"));
        addImage(*doc, u"same.jpg"_s, src("2.jpg"));
        addImage(*doc, u"taken.jpg"_s, src("3.jpg"));
        addImage(*doc, u"gone.jpg"_s, src("missing.jpg"));
        addImage(*doc, u"four.jpg"_s, src("4.jpg"));
        const CRecordTable before = doc->finalSet();
        QString title;
        QStringList failed;
        ui.onDialog(chooseDirectory(program.path(u"dst"_s), &title));
        ui.onDialog(runSteps());
        ui.onDialog(captureErrors(&failed));

        CopyFilesToDirectory(*doc);

        QCOMPARE(title, fileops_text::chooseTargetTitle());
        QCOMPARE(readFile(dst("same.jpg")), QByteArray("ONE"));
        QCOMPARE(readFile(dst("taken.jpg")), QByteArray("KEEP"));
        QVERIFY(!QFileInfo::exists(dst("gone.jpg")));
        QCOMPARE(readFile(dst("same.jpg.xmp")), QByteArray("XMP1"));
        QCOMPARE(readFile(dst("four.jpg")), QByteArray("FOUR"));
        QCOMPARE(readFile(dst("four.jpg.xmp")), QByteArray("KEEP4"));
        QCOMPARE(failed,
                 QStringList({src("2.jpg"), src("3.jpg"), src("missing.jpg"), src("4.jpg.xmp")}));
        QCOMPARE(doc->finalSet(), before);
        QVERIFY(!doc->IsModified());
        QVERIFY(leftovers(program.path(u"dst"_s)).isEmpty());
        QVERIFY(ui.scriptExhausted());
    }

    // Cancel stops after the current file: what was copied stays, nothing untried is listed.
    void copyAllCancelled()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        QVERIFY(QDir(program.dir.path()).mkdir(u"dst"_s));
        addImage(*doc, u"a.jpg"_s, program.path(u"nope.jpg"_s));
        writeFile(program.path(u"b.jpg"_s), "B");
        addImage(*doc, u"b.jpg"_s, program.path(u"b.jpg"_s));
        addImage(*doc, u"c.jpg"_s, program.path(u"nope.jpg"_s));
        QStringList failed;
        // The chosen directory already ends with its separator.
        ui.onDialog(chooseDirectory(program.path(u"dst/"_s)));
        ui.onDialog(runSteps(2));
        ui.onDialog(captureErrors(&failed));
        CopyFilesToDirectory(*doc);
        QCOMPARE(readFile(program.path(u"dst/b.jpg"_s)), QByteArray("B"));
        QCOMPARE(failed, QStringList{program.path(u"nope.jpg"_s)});
    }

    void copyAllRefusals()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        setUpFinalSet(*doc, [](FinalSetChange& change) {
            for (int i = 0; i <= kRecordLimit; ++i)
                addImage(change.set(), u"x.jpg"_s, u"/x.jpg"_s);
        });
        CopyFilesToDirectory(*doc);
        QCOMPARE(ui.messageTexts(), QStringList{fileops_text::tooManyToCopy()});
        QVERIFY(ui.dialogNames.isEmpty());

        // Cancelling the folder chooser copies nothing.
        ui.clearRecords();
        setUpFinalSet(*doc, [](FinalSetChange& change) { change.removeRecord(0); });
        ui.onDialog([](DialogRequest&) { return false; });
        CopyFilesToDirectory(*doc);
        QCOMPARE(ui.dialogNames, QStringList{ChooseDirectoryRequest::name()});
        QVERIFY(ui.messages.isEmpty());
    }

    // A cp1251 name is proposed as shown; accepted, the file gets that name in UTF-8.
    void renameGivesACp1251NameItsUtf8Spelling()
    {
        RawNameFolder folder;
        const QString raw = writeRawNamedPath(folder.path(), kCp1251Holiday, "BMP");
        QVERIFY(!raw.isEmpty());
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        addImage(*doc, u"Отпуск.bmp"_s, raw);
        RenameRequest seen;
        ui.onDialog(renameTo(u"Отпуск"_s, false, &seen));
        QVERIFY(RenameOrCopyFile(*doc, PaneSet::Final, 0).changed);
        QCOMPARE(seen.newName, u"Отпуск"_s);
        QCOMPARE(seen.extension, u".bmp"_s);
        QCOMPARE(rawNamesIn(folder.path()), QList<QByteArray>{"Отпуск.bmp"});
        QCOMPARE(doc->finalSet().field(FieldImageFile, 0), folder.path() + u"/Отпуск.bmp"_s);
        QCOMPARE(doc->finalSet().field(FieldName, 0), u"Отпуск.bmp"_s);
        QVERIFY(doc->IsModified());
    }

    // Escapes accepted unchanged keep the file's bytes; a copy under a new name is UTF-8.
    void undecodableNameKeepsItsBytes()
    {
        RawNameFolder folder;
        const QString raw = writeRawNamedPath(folder.path(), kUndecodable, "PNG");
        QVERIFY(!raw.isEmpty());
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        addImage(doc->preliminarySet(), u"\\x98\\xFF-scan.png"_s, raw);
        RenameRequest seen;
        ui.onDialog(renameTo(u"\\x98\\xFF-scan"_s, false, &seen));
        QVERIFY(!RenameOrCopyFile(*doc, PaneSet::Preliminary, 0).changed);
        QCOMPARE(seen.newName, u"\\x98\\xFF-scan"_s);
        QCOMPARE(rawNamesIn(folder.path()), QList<QByteArray>{kUndecodable});

        ui.onDialog(renameTo(u"скан"_s, true));
        QVERIFY(RenameOrCopyFile(*doc, PaneSet::Preliminary, 0).changed);
        QCOMPARE(rawNamesIn(folder.path()), (QList<QByteArray>{kUndecodable, "скан.png"}));
        QCOMPARE(doc->preliminarySet().field(FieldImageFile, 0), folder.path() + u"/скан.png"_s);
        QVERIFY(ui.messages.isEmpty());
    }

    // Copying all files: a record named as its file is shown gets the file's own bytes.
    void copyAllKeepsTheBytesOfNames()
    {
        RawNameFolder source, target;
        QVERIFY(writeRawNamed(source.path(), kCp1251Holiday, "ONE"));
        QVERIFY(writeRawNamed(source.path(), kUndecodable, "TWO"));
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        for (const QByteArray& name : {kCp1251Holiday, kUndecodable}) {
            const QString mapped = fileNameFromBytes(name);
            addImage(*doc, displayedFileName(mapped), source.path() + u'/' + mapped);
        }
        // An edited name is the copy's name.
        setUpFinalSet(*doc,
                      [](FinalSetChange& change) { change.setField(FieldName, 1, u"скан.png"_s); });
        ui.onDialog(chooseDirectory(target.path()));
        ui.onDialog(runSteps());
        CopyFilesToDirectory(*doc);
        QCOMPARE(rawNamesIn(target.path()), (QList<QByteArray>{kCp1251Holiday, "скан.png"}));
        QCOMPARE(readFile(target.path() + u"/скан.png"_s), QByteArray("TWO"));
        QVERIFY(ui.messages.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestFileOperations)
#include "tst_setops_fileops.moc"
