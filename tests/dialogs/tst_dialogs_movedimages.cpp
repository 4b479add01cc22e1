// The dialogs of the search for moved pictures with real widgets, and the search's progress
// run off the user-interface thread.
#include "dialogs/CDuplicates.h"
#include "dialogs/CMovedImagesConfirm.h"
#include "dialogs/CMovedImagesSearch.h"
#include "dialogs/DialogRegistry.h"
#include "setops/MovedImagesCommand.h"
#include "setops/SearchProgressRequest.h"
#include "support/DocumentFixture.h"
#include "support/ScriptedUserInterface.h"
#include "support/SyntheticPhoto.h"
#include "support/TestProgram.h"
#include "support/WindowsLeft.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>

#include <thread>

using namespace lmx;
using namespace lmx::test;
using namespace Qt::StringLiterals;

namespace {

// Screenshots for the documentation: LUMAREX_SCREENSHOTS names the directory to write to.
void screenshot(QWidget& widget, const QString& name)
{
    const QString dir = qEnvironmentVariable("LUMAREX_SCREENSHOTS");
    if (dir.isEmpty())
        return;
    widget.show();
    QCoreApplication::processEvents();
    widget.grab().save(QDir(dir).filePath(name));
}

// One request with a row of each kind: two pictures found once, one with two candidates, and one
// with none. The tests refer to these rows by index, so their order matters.
MovedImagesConfirmRequest sampleConfirmation()
{
    MovedImagesConfirmRequest r;
    r.folder = u"/media/archive/Фото"_s;
    r.found = {
        {u"Байкал, утро"_s, u"Images\\baikal-01.jpg"_s,
         u"/media/archive/Фото/2019/baikal-01.jpg"_s},
        {u"Листвянка"_s, u"Images\\listv.jpg"_s, u"/media/archive/Фото/2019/08/listv.jpg"_s}};
    r.ambiguous = {
        {u"Ольхон"_s,
         u"Images\\IMG_0001.JPG"_s,
         {u"/media/archive/Фото/2019/IMG_0001.JPG"_s, u"/media/archive/Фото/2020/IMG_0001.JPG"_s}}};
    r.unfound = {{u"Хужир"_s, u"Images\\huzhir.png"_s, {}}};
    // One flag for each entry of found, in the same order; the confirmation test expects {false,
    // true} back after unchecking row 0.
    r.chosen = {true, true};
    return r;
}

} // namespace

class TestMovedImagesDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { lmx::test::verifyNoWindowsLeft(); }
    void searchDialogListsAndChecksTheFolder()
    {
        QTemporaryDir dir;
        MovedImagesSearchRequest request;
        request.missing = {{u"Байкал"_s, u"Images\\baikal.jpg"_s},
                           {u"Ольхон"_s, u"/old/olkhon.jpg"_s}};
        // A folder that does not exist, so that the first accept() is refused.
        request.folder = u"/nowhere/at/all"_s;
        CMovedImagesSearch dialog(request);
        QCOMPARE(dialog.missingList()->topLevelItemCount(), 2);
        QCOMPARE(dialog.missingList()->topLevelItem(1)->text(1), u"/old/olkhon.jpg"_s);
        QStringList notices;
        // Replacing both hooks keeps the test from waiting on a modal box that nobody would
        // answer.
        dialog.showNotice = [&](QWidget*, const QString& text) { notices << text; };
        dialog.chooseFolder = [&](QWidget*, const QString& current) {
            // The temporary directory is handed out only if the dialog passes the folder it shows;
            // any other start yields an empty string, and the check of the folder box then fails.
            return current == request.folder ? dir.path() : QString();
        };
        dialog.accept();
        QCOMPARE(notices, QStringList{MovedImagesSearchRequest::noFolderMessage(request.folder)});
        // Rejected is also the result of a dialog that was never closed, so this says that
        // accept() did not go through.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));

        // The lookup gives no object name and takes the first push button in the child tree. A
        // button placed ahead of the browse button in the dialog would be clicked instead.
        dialog.findChild<QPushButton*>()->click(); // "Обзор..." starts from the folder shown
        QCOMPARE(dialog.folderBox()->text(), dir.path());
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        dialog.store(request);
        QCOMPARE(request.folder, dir.path());
    }

    void confirmationKeepsTheCheckedRows()
    {
        MovedImagesConfirmRequest request = sampleConfirmation();
        CMovedImagesConfirm dialog(request);
        QCOMPARE(dialog.foundList()->topLevelItemCount(), 2);
        QCOMPARE(dialog.foundList()->topLevelItem(0)->text(2), request.found[0].newStored);
        QComboBox* pick = dialog.pickOf(0);
        QVERIFY(pick);
        QCOMPARE(pick->currentIndex(), 0); // nothing is guessed
        QCOMPARE(pick->itemText(2), u"/media/archive/Фото/2020/IMG_0001.JPG"_s);
        QCOMPARE(dialog.unfoundList()->topLevelItem(0)->text(1), request.unfound[0].stored);
        screenshot(dialog, u"dialog-moved-images.png"_s);

        dialog.foundList()->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
        QVERIFY(dialog.okButton()->isEnabled());
        dialog.foundList()->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
        QVERIFY2(!dialog.okButton()->isEnabled(), "nothing to change, yet OK is on");
        // A file picked by hand for an ambiguous record is a change of its own.
        pick->setCurrentIndex(2);
        QVERIFY(dialog.okButton()->isEnabled());
        dialog.store(request);
        QCOMPARE(request.chosen, (QList<bool>{false, false}));
        QCOMPARE(request.picked, QList<int>{1});
        pick->setCurrentIndex(0);
        dialog.foundList()->topLevelItem(1)->setCheckState(0, Qt::Checked);
        dialog.store(request);
        QCOMPARE(request.chosen, (QList<bool>{false, true}));
        QCOMPARE(request.picked, QList<int>{-1});
    }

    // One parent row a group, its records below with their facts; the marks of the request are
    // the check boxes, and store() gives back the boxes and the trash choice. OK needs a mark.
    void duplicatesDialogShowsGroupsAndGivesTheMarks()
    {
        DuplicatesRequest request;
        request.title = u"Поиск дубликатов"_s;
        const auto photo = [](quint32 seed, int w, int h) {
            return syntheticPhoto(w, h, seed).scaled(64, 64, Qt::KeepAspectRatio);
        };
        const QDateTime taken(QDate(2019, 8, 3), QTime(9, 41));
        request.groups = {
            {{u"Байкал, утро"_s, u"/home/u/Фото/2019/baikal-01.jpg"_s, 0, 4718592,
              QSize(4000, 3000), taken, photo(1, 400, 300), false, 0},
             {u"Байкал, утро (копия)"_s, u"/home/u/Загрузки/baikal-01.jpg"_s, 3, 4718592,
              QSize(4000, 3000), taken.addDays(400), photo(1, 400, 300), true, 1},
             {u"baikal-01-small"_s, u"/home/u/Фото/web/baikal-01.webp"_s, 5, 181234,
              QSize(1000, 750), taken.addDays(500), photo(1, 400, 300), true, 2}},
            {{u"Ольхон"_s, u"/home/u/Фото/2019/olkhon.png"_s, 1, 9123456, QSize(3000, 2000),
              taken.addDays(1), photo(2, 300, 200), false, 0},
             {u"Ольхон"_s, u"/home/u/Фото/2019/olkhon.png"_s, 4, 9123456, QSize(3000, 2000),
              taken.addDays(1), photo(2, 300, 200), true, 0},
             {u"Ольхон, архив"_s, u"/home/u/Архив/olkhon.png"_s, 6, 9123456, QSize(3000, 2000),
              taken.addDays(1), photo(2, 300, 200), true, 0}}};
        CDuplicates dialog(request);
        fitToTitleAndContent(dialog);
        QTreeWidget* list = dialog.groupList();
        QCOMPARE(list->topLevelItemCount(), 2);
        QCOMPARE(list->topLevelItem(0)->childCount(), 3);
        QCOMPARE(list->topLevelItem(1)->childCount(), 3);
        const QTreeWidgetItem* keep = list->topLevelItem(0)->child(0);
        QCOMPARE(keep->text(0), u"Байкал, утро"_s);
        QCOMPARE(keep->text(1), u"4,5 МБ"_s);
        QCOMPARE(keep->text(2), u"4000 x 3000"_s);
        QCOMPARE(keep->text(3), u"03.08.2019 09:41"_s);
        QCOMPARE(keep->text(5), u"/home/u/Фото/2019/baikal-01.jpg"_s);
        // Only what is one file with an earlier entry has a note: another record of its path,
        // or another name of it.
        QStringList notes;
        for (int g = 0; g < list->topLevelItemCount(); ++g)
            for (int k = 0; k < list->topLevelItem(g)->childCount(); ++k)
                notes.append(list->topLevelItem(g)->child(k)->text(4));
        QCOMPARE(notes, (QStringList{{},
                                     {},
                                     {},
                                     {},
                                     u"тот же файл, что у записи «Ольхон»"_s,
                                     u"другое имя файла записи «Ольхон» (жёсткая ссылка)"_s}));
        QVERIFY(!keep->icon(0).isNull());
        QCOMPARE(keep->checkState(0), Qt::Unchecked);
        QCOMPARE(list->topLevelItem(0)->child(1)->checkState(0), Qt::Checked);
        QCOMPARE(dialog.okButton()->text(), u"Убрать из набора"_s);
        QVERIFY(dialog.okButton()->isEnabled());
        QVERIFY(!dialog.trashBox()->isChecked());
        screenshot(dialog, u"dialog-duplicates.png"_s);

        list->topLevelItem(0)->child(1)->setCheckState(0, Qt::Unchecked);
        list->topLevelItem(0)->child(0)->setCheckState(0, Qt::Checked);
        dialog.trashBox()->setChecked(true);
        dialog.store(request);
        QCOMPARE(request.groups[0][0].marked, true);
        QCOMPARE(request.groups[0][1].marked, false);
        QCOMPARE(request.groups[0][2].marked, true);
        QCOMPARE(request.groups[1][1].marked, true);
        QVERIFY(request.moveToTrash);

        for (int g = 0; g < list->topLevelItemCount(); ++g)
            for (int k = 0; k < list->topLevelItem(g)->childCount(); ++k)
                list->topLevelItem(g)->child(k)->setCheckState(0, Qt::Unchecked);
        QVERIFY2(!dialog.okButton()->isEnabled(), "nothing marked, yet OK is on");
    }

    void searchDialogScreenshot()
    {
        MovedImagesSearchRequest request;
        // The file number is padded to two digits: for i = 3 the name is "Байкал 3" and the file
        // is baikal-03.jpg.
        for (int i = 1; i <= 6; ++i)
            request.missing.append({u"Байкал %1"_s.arg(i),
                                    u"Images\\baikal-%1.jpg"_s.arg(i, 2, 10, QLatin1Char('0'))});
        request.folder = u"/media/archive/Фото"_s;
        CMovedImagesSearch dialog(request);
        QCOMPARE(dialog.missingList()->topLevelItemCount(), 6);
        screenshot(dialog, u"dialog-moved-images-search.png"_s);
    }

    // The search runs on another thread; Cancel stops it at its next word and says so.
    void searchProgressRunsOffThreadAndCancels()
    {
        const auto runner = DialogRegistry::instance().find(SearchProgressRequest::name());
        QVERIFY(runner);
        SearchProgressRequest request;
        request.label = u"Просмотрено файлов: %1"_s;
        bool offThread = false;
        const auto ui = std::this_thread::get_id();
        // run is called by the registered runner, and seen is its link back: it takes the count so
        // far and returns false once the search should stop.
        request.run = [&](const SearchProgressRequest::Seen& seen) {
            offThread = std::this_thread::get_id() != ui;
            for (qsizetype n = 0; n < 10; ++n)
                if (!seen(n))
                    return;
        };
        // True means that run went to its end without a cancel. offThread is a plain bool captured
        // by reference, so the check after this call relies on the runner returning only when run
        // has finished.
        QVERIFY((*runner)(request, nullptr));
        QVERIFY(offThread);

        std::atomic<qsizetype> reached{0};
        std::atomic<bool> stopped{false};
        request.run = [&](const SearchProgressRequest::Seen& seen) {
            // With a sleep of 1 ms per step the whole loop would last at least 100 seconds, so the
            // key press after 100 ms falls well inside it.
            for (qsizetype n = 0; n < 100000; ++n) {
                reached.store(n);
                if (!seen(n)) {
                    stopped.store(true);
                    return;
                }
                QThread::msleep(1);
            }
        };
        // Set before the runner is called, because that call blocks; the timer fires from the
        // event loop running meanwhile. Escape cancels a QProgressDialog. If no such dialog is
        // active, nothing is pressed, the search runs through and the check for false fails.
        QTimer::singleShot(100, [] {
            if (auto* dialog = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget()))
                QTest::keyClick(dialog, Qt::Key_Escape);
        });
        QVERIFY(!(*runner)(request, nullptr));
        QVERIFY(stopped.load());
        // 99999 is the last value of n, so a smaller one proves that the loop was left early.
        QVERIFY2(reached.load() < 99999, "the search was not stopped");
    }

    // The whole command with the program's own dialogs: the scripted user interface hands each
    // request to the real widget (the search off the user-interface thread) and clicks as a
    // user would.
    void commandThroughTheRealDialogs()
    {
        QTemporaryDir dir;
        const QString root = dir.filePath(u"archive"_s);
        QDir().mkpath(root + u"/2019"_s);
        QFile file(root + u"/2019/a.jpg"_s);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.close();
        DocumentFixture fixture;
        auto& [program, scripted, doc] = fixture;
        std::array<QString, kFieldCount> f;
        f[FieldName] = u"a"_s;
        f[FieldImageFile] = u"/old/a.jpg"_s;
        appendToFinalSet(*doc, f);
        f[FieldName] = u"b"_s;
        f[FieldImageFile] = u"/old/b.jpg"_s;
        appendToFinalSet(*doc, f);

        scripted.onDialog([&](DialogRequest& r) {
            auto& request = static_cast<MovedImagesSearchRequest&>(r);
            CMovedImagesSearch dialog(request);
            dialog.folderBox()->setText(root);
            dialog.accept();
            dialog.store(request);
            return dialog.result() == QDialog::Accepted;
        });
        scripted.onDialog([](DialogRequest& r) {
            return (*DialogRegistry::instance().find(r.dialogName()))(r, nullptr);
        });
        scripted.onDialog([](DialogRequest& r) {
            auto& request = static_cast<MovedImagesConfirmRequest&>(r);
            CMovedImagesConfirm dialog(request);
            if (dialog.foundList()->topLevelItemCount() != 1 ||
                dialog.unfoundList()->topLevelItemCount() != 1)
                return false;
            dialog.okButton()->click();
            dialog.store(request);
            return dialog.result() == QDialog::Accepted;
        });
        FindMovedImages(*doc);
        QVERIFY2(scripted.unexpected.isEmpty(), qPrintable(scripted.unexpected));
        QVERIFY(scripted.scriptExhausted());
        QCOMPARE(doc->finalSet().field(FieldImageFile, 0), root + u"/2019/a.jpg"_s);
        QCOMPARE(doc->finalSet().field(FieldImageFile, 1), u"/old/b.jpg"_s);
        QVERIFY(doc->IsModified());
    }
};

QTEST_MAIN(TestMovedImagesDialogs)
#include "tst_dialogs_movedimages.moc"
