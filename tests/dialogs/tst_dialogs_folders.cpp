// Where the file and folder dialogs open, and the folders they remember.
#include "dialogs/CFromDir.h"
#include "dialogs/DialogFolders.h"
#include "dialogs/DialogRegistry.h"
#include "platform/ProfileStore.h"
#include "setops/ImportImageRequest.h"
#include "support/WindowsLeft.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace lmx;
using namespace Qt::StringLiterals;

namespace {

// Runs `inspect` on the file dialog that opens next, then closes it with the file `choose`
// (a path in the dialog's folder) or cancels it when `choose` is empty.
void onNextFileDialog(std::function<void(QFileDialog&)> inspect, QString* seenDirectory,
                      const QString& choose = {})
{
    // The zero timer is set before the dialog exists and fires on the first turn of the event
    // loop, which is the dialog's own. So this must be called just before the code that opens the
    // dialog. The arguments are copied, but seenDirectory is a pointer and must stay valid until
    // then.
    QTimer::singleShot(0, [=] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // The shot is not repeated: if no file dialog is up by now, seenDirectory keeps its old
        // value and the caller's comparison shows it.
        if (!dialog)
            return;
        *seenDirectory = dialog->directory().absolutePath();
        if (inspect)
            inspect(*dialog);
        if (choose.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->setDirectory(QFileInfo(choose).absolutePath());
        dialog->selectFile(choose);
        // Queued, so the dialog accepts only after this function has returned and the selection
        // has been made. It goes through QDialog because QFileDialog's own accept is protected.
        QMetaObject::invokeMethod(dialog, &QDialog::accept, Qt::QueuedConnection);
    });
}

// Creates the file empty, or empties one already there; a failure ends the whole run.
void touch(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
}

} // namespace

// Tests the choice of folder at three levels: the bare rule on made-up paths, the remembered
// folders through a profile file, and real dialogs whose starting folder is read while they are
// open.
class TestDialogFolders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The test drives Qt's own dialog, whatever the desktop would offer.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    }

    void cleanup()
    {
        // The instance is shared by the whole program, and the places set by a test refer to that
        // test's own temporary directory. Dropping them here keeps the next test from calling into
        // one that is gone.
        DialogFolders::instance().setPlaces({});
        DialogFolders::instance().setStore(nullptr);
        lmx::test::verifyNoWindowsLeft();
    }

    void startFolderFollowsTheKindsOrder_data()
    {
        // The kind travels as a plain int and is cast back in the test. Each row gives its values
        // in the order of these columns.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("remembered");
        QTest::addColumn<QString>("setFile");
        QTest::addColumn<QString>("preliminary");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("expected");
        const int set = int(FolderKind::SetFile);
        const int dirs = int(FolderKind::PictureDirectory);
        const int picture = int(FolderKind::Picture);
        const int target = int(FolderKind::TargetFolder);
        const int csv = int(FolderKind::CsvFile);
        const int working = int(FolderKind::WorkingDirectory);
        // Existing folders: /home/u, /sets, /pics, /last, /work (the working directory).
        QTest::newRow("set file: a saved set's own folder first")
            << set << u"/sets/a.lmx"_s << u"/last"_s << u"/sets/a.lmx"_s << u"/pics/"_s
            << u"/home/u"_s << u"/sets"_s;
        // "Lumarex1.lmx" has no folder part, so the choice moves on to the remembered /last.
        QTest::newRow("set file: a new set's bare title says nothing")
            << set << u"Lumarex1.lmx"_s << u"/last"_s << QString() << u"/pics/"_s << u"/home/u"_s
            << u"/last"_s;
        // /gone is not among the existing folders, so the next in line is the folder of
        // /sets/a.lmx.
        QTest::newRow("set file: a remembered folder that went falls through")
            << set << QString() << u"/gone"_s << u"/sets/a.lmx"_s << u"/pics/"_s << u"/home/u"_s
            << u"/sets"_s;
        // The directory goes in as "/pics/" and comes out as "/pics": the closing slash is dropped
        // from the result.
        QTest::newRow("set file: nothing but the preliminary directory")
            << set << QString() << QString() << QString() << u"/pics/"_s << u"/home/u"_s
            << u"/pics"_s;
        QTest::newRow("set file: nothing known: home, not the working directory")
            << set << QString() << QString() << QString() << QString() << u"/home/u"_s
            << u"/home/u"_s;
        QTest::newRow("set file: no home either: the working directory")
            << set << QString() << QString() << QString() << QString() << u"/nohome"_s
            << u"/work"_s;
        // All the later choices exist as well, so the row shows the order and not a fallback. For
        // a single picture the order of these two is the other way round, as a row below shows.
        QTest::newRow("picture directory: the preliminary set's before the remembered")
            << dirs << QString() << u"/last"_s << u"/sets/a.lmx"_s << u"/pics/"_s << u"/home/u"_s
            << u"/pics"_s;
        // /pics/su does not exist but its parent does, and that is enough to come before the
        // remembered folder.
        QTest::newRow("picture directory: a half-typed folder opens its parent")
            << dirs << u"/pics/su"_s << u"/last"_s << QString() << QString() << u"/home/u"_s
            << u"/pics"_s;
        QTest::newRow("picture: the remembered before the preliminary set's")
            << picture << QString() << u"/last"_s << QString() << u"/pics/"_s << u"/home/u"_s
            << u"/last"_s;
        QTest::newRow("picture: a record's picture where it is")
            << picture << u"/pics/a.jpg"_s << u"/last"_s << QString() << QString() << u"/home/u"_s
            << u"/pics"_s;
        // Only the picture's own folder /sets/img is tried. /sets exists, yet the search does not
        // climb to it and goes on to /last.
        QTest::newRow("picture: a record's picture moved away")
            << picture << u"/sets/img/a.jpg"_s << u"/last"_s << QString() << u"/pics/"_s
            << u"/home/u"_s << u"/last"_s;
        QTest::newRow("copy target: the set's folder when nothing was chosen yet")
            << target << QString() << QString() << u"/sets/a.lmx"_s << u"/pics/"_s << u"/home/u"_s
            << u"/sets"_s;
        // new.csv need not exist; its folder /pics is what counts, and it comes before both /last
        // and the set's folder.
        QTest::newRow("csv: a new export's typed file names its folder")
            << csv << u"/pics/new.csv"_s << u"/last"_s << u"/sets/a.lmx"_s << QString()
            << u"/home/u"_s << u"/pics"_s;
        QTest::newRow("working directory: the present one, whatever else is known")
            << working << QString() << u"/last"_s << u"/sets/a.lmx"_s << u"/pics/"_s << u"/home/u"_s
            << u"/work"_s;
    }

    void startFolderFollowsTheKindsOrder()
    {
        QFETCH(int, kind);
        QFETCH(QString, typed);
        QFETCH(QString, remembered);
        QFETCH(QString, setFile);
        QFETCH(QString, preliminary);
        QFETCH(QString, home);
        QFETCH(QString, expected);
        // /sets/img is missing: the record's picture moved away.
        const QSet<QString> existing{u"/home/u"_s, u"/sets"_s, u"/pics"_s,
                                     u"/pics/"_s,  u"/last"_s, u"/work"_s};
        // The working directory is the same in every row and so has no column.
        const FolderFacts facts{typed, remembered, setFile, preliminary, home, u"/work"_s};
        // Existence is asked through the function passed in, so the made-up folders need not be on
        // the disk.
        QCOMPARE(chooseStartFolder(FolderKind(kind), facts,
                                   [&existing](const QString& p) { return existing.contains(p); }),
                 expected);
    }

    void nothingExistingGivesNoFolder()
    {
        // Every fact is filled in and none exists, so the result must be empty: not even the home
        // or working directory is returned unchecked.
        const FolderFacts facts{u"/a/b.lmx"_s, u"/c"_s, u"/d/e.lmx"_s, u"/f/"_s, u"/g"_s, u"/h"_s};
        QCOMPARE(
            chooseStartFolder(FolderKind::SetFile, facts, [](const QString&) { return false; }),
            QString());
    }

    // The remembered folders live in the user's profile, one per kind, across runs.
    void rememberedFoldersLiveInTheProfile()
    {
        QTemporaryDir tmp;
        QVERIFY(QDir(tmp.path()).mkpath(u"csv"_s));
        QVERIFY(QDir(tmp.path()).mkpath(u"target"_s));
        const QString ini = tmp.filePath(u"profile.ini"_s);
        {
            ProfileStore store(ini);
            DialogFolders folders;
            folders.setStore(&store);
            // A file's path goes in, and out.csv is never created; the checks below expect its
            // folder csv. The target on the next line is a folder already and is kept as it is.
            folders.remember(FolderKind::CsvFile, tmp.filePath(u"csv/out.csv"_s));
            folders.remember(FolderKind::TargetFolder, tmp.filePath(u"target"_s));
            store.sync();
        }
        ProfileStore store(ini);
        QCOMPARE(store.readString(rememberedFolderName(FolderKind::CsvFile)),
                 tmp.filePath(u"csv"_s));
        // A new object has nothing in memory, so its answers have to come from the store.
        DialogFolders nextRun;
        nextRun.setStore(&store);
        QCOMPARE(nextRun.startFolder(FolderKind::CsvFile), tmp.filePath(u"csv"_s));
        QCOMPARE(nextRun.startFolder(FolderKind::TargetFolder), tmp.filePath(u"target"_s));
        // Kinds do not share a folder.
        QCOMPARE(nextRun.startFolder(FolderKind::AccessDatabase), QDir::homePath());
    }

    // The picture import opens in the preliminary set's directory, and next time where the
    // last picture was taken from.
    void importDialogOpensWhereTheRuleSaysAndRemembers()
    {
        QTemporaryDir tmp;
        QVERIFY(QDir(tmp.path()).mkpath(u"pics"_s));
        QVERIFY(QDir(tmp.path()).mkpath(u"elsewhere"_s));
        touch(tmp.filePath(u"elsewhere/b.png"_s));
        // The places are given as a function that refers to tmp, so they hold only while this test
        // runs.
        DialogFolders::instance().setPlaces([&tmp] {
            return DialogFolders::Places{tmp.filePath(u"set.lmx"_s), tmp.filePath(u"pics/"_s)};
        });
        const DialogRegistry::Runner* runner =
            DialogRegistry::instance().find(ImportImageRequest::name());
        QVERIFY(runner);

        QString seen;
        // Scheduled before the runner is called, since that call returns only when the dialog has
        // closed.
        onNextFileDialog({}, &seen, tmp.filePath(u"elsewhere/b.png"_s));
        ImportImageRequest first;
        QVERIFY((*runner)(first, nullptr));
        // No picture has been taken yet, so the preliminary directory decides, here without its
        // closing slash.
        QCOMPARE(seen, tmp.filePath(u"pics"_s));
        QCOMPARE(first.path, tmp.filePath(u"elsewhere/b.png"_s));

        // No file is given, so the dialog is cancelled and the runner must return false. The
        // folder is recorded before that, and now the remembered one comes before pics, which is
        // still set.
        onNextFileDialog({}, &seen);
        ImportImageRequest second;
        QVERIFY(!(*runner)(second, nullptr));
        QCOMPARE(seen, tmp.filePath(u"elsewhere"_s));
    }

    // The reform dialog's "..." opens in the folder typed in the dialog.
    void reformBrowseOpensInTheTypedDirectory()
    {
        QTemporaryDir tmp;
        QVERIFY(QDir(tmp.path()).mkpath(u"typed"_s));
        QVERIFY(QDir(tmp.path()).mkpath(u"pics"_s));
        // A second existing folder is on offer, so the test passes only if the typed one comes
        // first.
        DialogFolders::instance().setPlaces([&tmp] {
            return DialogFolders::Places{QString(), tmp.filePath(u"pics/"_s)};
        });
        FromDirRequest request;
        request.directory = tmp.filePath(u"typed/"_s);
        CFromDir dialog(request);
        QString seen;
        bool directoriesOnly = false;
        onNextFileDialog(
            [&directoriesOnly](QFileDialog& d) {
                directoriesOnly = d.fileMode() == QFileDialog::Directory;
            },
            &seen);
        // click() works though the dialog was never shown, and returns only after the file dialog
        // has closed, so both values are filled in by the next line.
        dialog.findChild<QPushButton*>(u"1002"_s)->click();
        QCOMPARE(seen, tmp.filePath(u"typed"_s));
        QVERIFY(directoriesOnly);
    }
};

QTEST_MAIN(TestDialogFolders)
#include "tst_dialogs_folders.moc"
