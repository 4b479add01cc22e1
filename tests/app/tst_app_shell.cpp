#include "AppFixture.h"

#include "app/CChildFrame.h"
#include "app/CascadeLayout.h"
#include "app/DirectoryBar.h"
#include "app/PaneSplitter.h"
#include "app/QtTranslations.h"
#include "app/SingleInstance.h"
#include "app/WidgetUserInterface.h"
#include "dialogs/StartFolder.h"
#include "document/CLumarexDoc.h"
#include "document/CommandIds.h"
#include "document/SettingsTable.h"
#include "platform/ProfileStore.h"
#include "support/DocumentFixture.h"
#include "support/WindowsLeft.h"
#include "views/CSetView.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <sys/stat.h>

using namespace lmx;
using namespace lmx::test;
using namespace Qt::StringLiterals;

namespace {

// Compared as a whole with the status text, so the two spaces after the colon and the four before
// the bracket count as well.
const QString kNoFilterZero = u"Изображений в итоговом наборе:  0    (фильтр НЕ установлен)"_s;

// A directory holding one picture, so that a scan of it finds something.
QString pictureDirectory(const AppFixture& f, const QString& name)
{
    const QString dir = f.path(name);
    // QFile::copy does not create directories, so this one has to exist first. The returned path
    // has no closing slash, while the document keeps one; callers add it when they compare.
    QDir().mkpath(dir);
    QFile::copy(fixturePath(u"images/bmp_24bit.bmp"_s), dir + u"/a.bmp"_s);
    return dir;
}

void pressEnterIn(DirectoryBar* bar, const QString& text)
{
    // setText replaces the text in one step and, unlike typing, does not emit textEdited.
    bar->combo()->lineEdit()->setText(text);
    // Keys reach the combo, which has the focus, not its edit field.
    QTest::keyClick(bar->combo(), Qt::Key_Return);
}

void markModified(CLumarexDoc& doc)
{
    std::array<QString, kFieldCount> fields;
    fields[0] = u"a.jpg"_s;
    appendToFinalSet(doc, fields);
    doc.SetModifiedFlag(true);
}

// Drives the save dialog the real services open: types `typed`, accepts, and answers an
// overwrite question (recording its text) with `replace`; a dialog still open after a "No"
// is cancelled.
class SaveDialogDriver : public QObject
{
public:
    // Has to exist before the call that opens the dialog. That call blocks in an event loop of its
    // own, and the ticks of this timer, delivered by that loop, are what lets step() act
    // meanwhile.
    SaveDialogDriver(QString typed, bool replace) : m_typed(std::move(typed)), m_replace(replace)
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { step(); });
        m_timer.start();
    }

    // One entry for each message box answered, in order of appearance; it stays empty when nothing
    // was asked.
    QStringList questions;

private:
    // Acts on whichever modal window is on top at this tick, and does nothing when there is none.
    // With "foo" typed, foo.lmx present and `replace` false, one tick enters the name and queues
    // the accept, a later one answers the question with No, and the next finds the file dialog
    // still open and rejects it.
    void step()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            questions.append(box->text());
            box->button(m_replace ? QMessageBox::Yes : QMessageBox::No)->click();
        } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            // The name has already been tried, so the dialog is back after a refusal. Without this
            // branch the same name would be entered and refused again without end.
            if (m_typedIn) {
                QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
                m_timer.stop();
                return;
            }
            // The object name of the edit field in Qt's own file dialog. While it is not found,
            // m_typedIn stays false and the next tick tries again.
            auto* edit = dialog->findChild<QLineEdit*>(u"fileNameEdit"_s);
            if (!edit)
                return;
            edit->setText(m_typed);
            m_typedIn = true;
            // Queued, so that this slot returns first. A direct accept() would open the overwrite
            // question inside the slot, and a timer does not tick again while its own slot is
            // running, so nobody would answer.
            QMetaObject::invokeMethod(dialog, &QDialog::accept, Qt::QueuedConnection);
        }
    }

    QTimer m_timer;
    QString m_typed;
    bool m_replace;
    // Set once and not cleared, which makes a driver good for a single dialog.
    bool m_typedIn = false;
};

} // namespace

class TestShell : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs after each slot and each data row, when their local fixtures and dialogs are already
    // destroyed. A window left behind is thus reported where it was made and not in a later slot.
    void cleanup() { lmx::test::verifyNoWindowsLeft(); }

    // The desktop's dialogs of the running program open where its active set is, and what
    // they chose is kept in the profile.
    void fileDialogsOpenWhereTheActiveSetIs()
    {
        AppFixture f;
        QVERIFY(f.start());
        const QString pics = f.path(u"pics"_s);
        QVERIFY(QDir().mkpath(pics));
        CLumarexDoc& doc = *f.app->documents().first();
        doc.currentDirectory() = pics + u'/';
        ShellServices services;
        QString seen, offered;
        const auto inspectNext = [&seen, &offered] {
            QTimer::singleShot(0, [&seen, &offered] {
                auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                if (!dialog)
                    return;
                seen = dialog->directory().absolutePath();
                const QStringList selected = dialog->selectedFiles();
                offered = selected.isEmpty() ? QString() : QFileInfo(selected.first()).fileName();
                if (dialog->acceptMode() == QFileDialog::AcceptOpen) {
                    QMetaObject::invokeMethod(dialog, &QDialog::accept, Qt::QueuedConnection);
                    return;
                }
                dialog->reject();
            });
        };
        // The directory bar's "...": the preliminary set's directory, chosen as it opens.
        inspectNext();
        QCOMPARE(services.existingDirectory(nullptr, u"Выберите директорию"_s), pics);
        QCOMPARE(seen, pics);
        QCOMPARE(ProfileStore(f.profile())
                     .readString(rememberedFolderName(FolderKind::PictureDirectory)),
                 pics);
        // Save As of a set never saved: its title in that directory, not the working one.
        inspectNext();
        QVERIFY(services.saveFileName(nullptr, u"Lumarex1.lmx"_s).isEmpty());
        QCOMPARE(seen, pics);
        QCOMPARE(offered, u"Lumarex1.lmx"_s);
    }
    // Qt's own buttons speak the desktop's language (the tests run in ru_RU).
    void qtTextsFollowTheLocale()
    {
        QVERIFY(installQtTranslations(*QCoreApplication::instance(), QLocale(QLocale::Russian)));
        QMessageBox box(QMessageBox::Question, u"Lumarex"_s, u"?"_s,
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        QCOMPARE(box.button(QMessageBox::Cancel)->text(), u"Отмена"_s);
        QCOMPARE(box.button(QMessageBox::No)->text().remove(u'&'), u"Нет"_s);
        // What Qt's translations of this version lack: the file dialog's type of a folder.
        QCOMPARE(QFileIconProvider().type(QFileInfo(QDir::tempPath())), u"Папка"_s);
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Back"), u"Назад"_s);
    }

    // With no set open the directory bar is off; a new set turns it on.
    void directoryBarNeedsASet()
    {
        AppFixture f;
        QVERIFY(f.start());
        QVERIFY(f.frame().directoryBar()->isEnabled());
        f.frame().routeCommand(cmd::Close);
        // The set is unmodified, so closing asks nothing, but the window goes away through the
        // event loop and the bar follows later. The New command below has its effect before it
        // returns.
        QTRY_VERIFY(!f.frame().directoryBar()->isEnabled());
        QVERIFY(!f.frame().directoryBar()->browseButton()->isEnabled());
        f.frame().routeCommand(cmd::New);
        QVERIFY(f.frame().directoryBar()->isEnabled());
    }

    // Enter opens the typed directory even when a history entry starts with it.
    void typedDirectoryIsNotCompleted()
    {
        DirectoryBar bar;
        // The first entry begins with the text typed below. Inline completion would turn
        // "/pics/emf" into "/pics/emf-corrupted/" and open the wrong directory.
        bar.setItems({u"/pics/emf-corrupted/"_s, u"/pics/other/"_s});
        bar.setEditText(QString());
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QSignalSpy entered(&bar, &DirectoryBar::enterPressed);
        bar.combo()->lineEdit()->setFocus();
        QTest::keyClicks(bar.combo()->lineEdit(), u"/pics/emf"_s);
        QCOMPARE(bar.editText(), u"/pics/emf"_s);
        QTest::keyClick(bar.combo()->lineEdit(), Qt::Key_Return);
        // One signal for one key press: Enter must not be reported by both the edit field and the
        // combo box.
        QCOMPARE(entered.count(), 1);
        QCOMPARE(entered.first().at(0).toString(), u"/pics/emf"_s);
    }

    // Without a file argument the program opens one unmodified, numbered set in a maximised window
    // and shows no message.
    void startWithoutArguments()
    {
        AppFixture f;
        QVERIFY(f.start());
        QCOMPARE(f.app->documents().size(), 1);
        CLumarexDoc& doc = *f.app->documents().first();
        QCOMPARE(doc.title(), u"Lumarex1"_s);
        QVERIFY(!doc.IsModified());
        QVERIFY(f.frame().windowState() & Qt::WindowMaximized);
        // The child window becomes active through the event loop, so it is awaited before the next
        // line dereferences it.
        QTRY_VERIFY(f.frame().activeChildFrame());
        QVERIFY(f.frame().activeChildFrame()->isMaximized());
        QCOMPARE(f.frame().windowTitle(), u"Galvero - Lumarex1"_s);
        QCOMPARE(f.frame().setStatusText(), kNoFilterZero);
        QCOMPARE(f.frame().directoryBar()->editText(), DirectoryBar::noDirectoryText());
        QVERIFY(f.services.shown.isEmpty());
    }

    void startWithPreparedSettings()
    {
        AppFixture f;
        {
            QSettings ini(f.profile(), QSettings::IniFormat);
            ini.setValue(u"Settings/Path1"_s, u"/pics/one/"_s);
            // An empty entry in the middle is skipped and does not end the list: paths 1, 3 and 4
            // become three items in the same order.
            ini.setValue(u"Settings/Path2"_s, QString());
            ini.setValue(u"Settings/Path3"_s, u"/pics/three/"_s);
            ini.setValue(u"Settings/Path4"_s, u"/pics/four/"_s);
            ini.setValue(u"Settings/"_s + settingName(StrSetting::gsSelName1), u"Название"_s);
        }
        QVERIFY(f.start());
        QCOMPARE(f.frame().directoryBar()->items(),
                 (QStringList{u"/pics/one/"_s, u"/pics/three/"_s, u"/pics/four/"_s}));
        // A filled history does not choose a directory for the new set.
        QCOMPARE(f.frame().directoryBar()->editText(), DirectoryBar::noDirectoryText());
        // The stored defaults apply to the first set.
        QCOMPARE(f.app->documents().first()->settings().get(StrSetting::gsSelName1), u"Название"_s);
    }

    // A file named at start takes the place of the fresh set, so there is one document and not
    // two, and the file enters the recent list. The first fixture serves only to write that file.
    void startWithSetFile()
    {
        AppFixture first;
        QVERIFY(first.start());
        const QString file = first.path(u"catalogue.lmx"_s);
        markModified(*first.app->documents().first());
        QVERIFY(first.app->documents().first()->OnSaveDocument(file));

        AppFixture f;
        QVERIFY(f.start({file}));
        QCOMPARE(f.app->documents().size(), 1);
        CLumarexDoc& doc = *f.app->documents().first();
        QCOMPARE(doc.title(), u"catalogue.lmx"_s);
        QCOMPARE(doc.finalSet().recordCount(), 1);
        QCOMPARE(f.app->recentFiles().entries(), QStringList{file});
    }

    // A folder on the command line, or handed over by a second launch, is a new set showing it
    // in the directory bar with its pictures on the left.
    void folderGivenOpensANewSetOnIt()
    {
        AppFixture f;
        const QString pics = pictureDirectory(f, u"pics"_s);
        QVERIFY(f.start({pics}));
        QCOMPARE(f.app->documents().size(), 1);
        CLumarexDoc& doc = *f.app->documents().first();
        QCOMPARE(doc.title(), u"Lumarex1"_s);
        QCOMPARE(doc.preliminarySet().recordCount(), 1);
        QCOMPARE(f.frame().directoryBar()->editText(), pics + u'/');
        QCOMPARE(f.app->directoryHistory()[0], pics + u'/');

        QVERIFY(f.app->openGivenPath(pics));
        QCOMPARE(f.app->documents().size(), 2);
        QCOMPARE(f.frame().activeChildFrame()->document().preliminarySet().recordCount(), 1);
        QVERIFY(f.services.shown.isEmpty());
    }

    // A file that cannot be found ends the start: one message is shown and start() returns false.
    void startWithMissingFileEnds()
    {
        AppFixture f;
        QVERIFY(!f.start({f.path(u"missing.lmx"_s)}));
        QCOMPARE(f.services.shown.size(), 1);
        QVERIFY(f.services.shown[0].text.contains(u"Cannot find this file"_s));
    }

    // The limit lies between 15 and 16 bits: 15 still warns, 16 no longer does.
    void colourDepthWarning_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<int>("warnings");
        QTest::newRow("256 colours") << 8 << 1;
        QTest::newRow("15 bits") << 15 << 1;
        QTest::newRow("16 bits") << 16 << 0;
        QTest::newRow("true colour") << 24 << 0;
    }
    void colourDepthWarning()
    {
        QFETCH(int, depth);
        QFETCH(int, warnings);
        AppFixture f;
        // Set before start(), since the warning is given during start-up.
        f.services.depth = depth;
        QVERIFY2(f.start(), "the warning never stops the program");
        QCOMPARE(f.services.texts().count(CLumarexApp::colourDepthWarning()), warnings);
        QCOMPARE(f.app->documents().size(), 1);
    }

    // The rows fit two fifths of the screen width with the fraction dropped, but at least 390. For
    // 1024 that is 409.6, so 409; for 800 it is 320, raised to 390; 975 gives exactly 390, where
    // the lower limit stops mattering.
    void splitterWidthRule_data()
    {
        QTest::addColumn<int>("screen");
        QTest::addColumn<int>("width");
        QTest::newRow("1024") << 1024 << 409;
        QTest::newRow("800") << 800 << 390;
        QTest::newRow("975: exactly 390") << 975 << 390;
        QTest::newRow("979: fraction dropped") << 979 << 391;
        QTest::newRow("1280") << 1280 << 512;
    }
    void splitterWidthRule()
    {
        QFETCH(int, screen);
        QFETCH(int, width);
        QCOMPARE(preliminaryPaneWidth(screen), width);
    }

    void splitterStartsWithRuleWidth()
    {
        AppFixture f;
        f.services.width = 1024;
        QVERIFY(f.start());
        // The frame is narrower than the screen on purpose. Two fifths of 1000 would be 400, so
        // the 409 expected below shows that the rule uses the screen and not the window.
        f.frame().resize(1000, 700);
        CChildFrame* child = f.frame().activeChildFrame();
        QVERIFY(child);
        // Column 0 holds the preliminary pane, column 1 the final one, in creation order.
        QCOMPARE(child->splitter()->widget(0), child->preliminaryPane());
        QCOMPARE(child->splitter()->widget(1), child->finalPane());
        // The splitter gets its final sizes during layout, hence the wait; value(0) yields 0 while
        // the list is still empty.
        QTRY_COMPARE(child->splitter()->sizes().value(0), 409);
        QCOMPARE(child->activeView(), child->preliminaryPane());
    }

    // A window narrower than when its split was given keeps the split's proportion, so that
    // neither pane is squeezed to nothing; with room again the left pane has its width back.
    void splitterKeepsItsProportionWhenTheWindowShrinks()
    {
        AppFixture f;
        f.services.width = 1920;
        QVERIFY(f.start());
        f.frame().resize(1800, 900);
        CChildFrame* child = f.frame().activeChildFrame();
        QTRY_COMPARE(child->splitter()->sizes().value(0), 768);
        const int given = child->splitter()->width();
        const int margins = child->width() - given;
        child->showNormal();
        child->setGeometry(0, 0, given / 2 + margins, 600);
        QTRY_VERIFY(child->splitter()->width() < given * 3 / 4);
        const QList<int> half = child->splitter()->sizes();
        QVERIFY2(std::abs(half[0] - 768 * child->splitter()->width() / given) <= 2,
                 qPrintable(QString::number(half[0])));
        QVERIFY2(half[1] > 300, qPrintable(QString::number(half[1])));
        child->showMaximized();
        QTRY_COMPARE(child->splitter()->sizes().value(0), 768);
    }

    // Cascaded windows are all of one usable size, each a title bar further than the one
    // behind it, and wrap to the corner when the offsets would leave too small a window.
    void cascadeLayoutRule_data()
    {
        QTest::addColumn<QSize>("area");
        QTest::addColumn<int>("count");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QList<int>>("windows");
        QTest::addColumn<QList<QPoint>>("offsets");
        QTest::newRow("one window fills the area") << QSize(1900, 1000) << 1 << QSize(1900, 1000)
                                                   << QList<int>{0} << QList<QPoint>{{0, 0}};
        QTest::newRow("three windows step by 30")
            << QSize(1900, 1000) << 3 << QSize(1840, 940) << QList<int>{0, 1, 2}
            << QList<QPoint>{{0, 0}, {30, 30}, {60, 60}};
        QTest::newRow("many windows keep two thirds and wrap")
            << QSize(900, 600) << 20 << QSize(600, 400) << QList<int>{0, 1, 6, 7, 8}
            << QList<QPoint>{{0, 0}, {30, 30}, {180, 180}, {0, 0}, {30, 30}};
    }
    void cascadeLayoutRule()
    {
        QFETCH(QSize, area);
        QFETCH(int, count);
        QFETCH(QSize, size);
        QFETCH(QList<int>, windows);
        QFETCH(QList<QPoint>, offsets);
        const CascadeLayout layout = cascadeLayout(area, count, 30);
        QCOMPARE(layout.size, size);
        for (int i = 0; i < windows.size(); ++i)
            QCOMPARE(layout.offset(windows[i]), offsets[i]);
    }

    void cascadeLeavesUsableWindows()
    {
        AppFixture f;
        f.services.width = 1920;
        QVERIFY(f.start());
        f.frame().resize(1920, 1080);
        f.app->OnFileNew();
        f.app->OnFileNew();
        f.frame().routeCommand(cmd::WindowCascade);
        const QSize area = f.frame().mdiArea()->viewport()->size();
        QList<QPoint> corners;
        for (QMdiSubWindow* window : f.frame().mdiArea()->subWindowList()) {
            QVERIFY(!window->isMaximized());
            QVERIFY2(window->width() >= area.width() * 2 / 3 &&
                         window->height() >= area.height() * 2 / 3,
                     qPrintable(u"%1x%2"_s.arg(window->width()).arg(window->height())));
            corners.append(window->pos());
            auto* child = qobject_cast<CChildFrame*>(window);
            QVERIFY(child);
            QTRY_VERIFY(child->splitter()->sizes().value(1) > 300);
        }
        std::sort(corners.begin(), corners.end(), [](QPoint a, QPoint b) { return a.x() < b.x(); });
        QCOMPARE(corners.size(), 3);
        QVERIFY(corners[0].x() < corners[1].x() && corners[1].x() < corners[2].x());
        QVERIFY(corners[0].y() < corners[1].y() && corners[1].y() < corners[2].y());
    }

    void savePrompt_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("saved");
        // The answer travels as an int, like its column, and is turned back into an Answer in the
        // body.
        QTest::newRow("yes saves and closes") << int(Answer::Yes) << true << true;
        QTest::newRow("no closes without saving") << int(Answer::No) << true << false;
        QTest::newRow("cancel keeps the window") << int(Answer::Cancel) << false << false;
    }
    void savePrompt()
    {
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(bool, saved);
        AppFixture f;
        QVERIFY(f.start());
        markModified(*f.app->documents().first());
        f.services.answers.append(Answer(answer));
        // The user types a name without extension.
        f.services.saveNames.append(f.path(u"mine"_s));
        f.frame().routeCommand(cmd::Close);

        QCOMPARE(f.services.shown.size(), 1);
        QCOMPARE(f.services.shown[0].text, u"Save changes to Lumarex1?"_s);
        QCOMPARE(f.services.shown[0].buttons, Buttons::YesNoCancel);
        // Closing finishes in the event loop. After Cancel the list is not empty and the
        // comparison holds at once.
        QTRY_COMPARE(f.app->documents().isEmpty(), closed);
        // The queued name "mine" is used only after Yes, and the extension is added to it. With No
        // or Cancel no file may appear.
        QCOMPARE(QFile::exists(f.path(u"mine.lmx"_s)), saved);
        if (saved)
            QCOMPARE(f.services.suggestedSaveNames, QStringList{u"Lumarex1.lmx"_s});
        if (!closed)
            QVERIFY(f.frame().activeChildFrame());
    }

    void exitAsksForEveryModifiedSet()
    {
        AppFixture f;
        QVERIFY(f.start());
        CLumarexDoc* second = f.app->OnFileNew();
        markModified(*f.app->documents().first());
        markModified(*second);
        // The first set may go, the second cancels. Cancel stops the whole exit, so even the set
        // already answered with No stays open.
        f.services.answers = {Answer::No, Answer::Cancel};
        QVERIFY(!f.app->closeAllDocuments());
        QCOMPARE(f.services.texts(),
                 (QStringList{u"Save changes to Lumarex1?"_s, u"Save changes to Lumarex2?"_s}));
        QCOMPARE(f.app->documents().size(), 2);
        // The second attempt starts over and asks for both sets again, so two fresh answers are
        // needed.
        f.services.answers = {Answer::No, Answer::No};
        QVERIFY(f.app->closeAllDocuments());
        QTRY_VERIFY(f.app->documents().isEmpty());
    }

    void saveAsAppendsExtensionAndRetitles()
    {
        AppFixture f;
        QVERIFY(f.start());
        CLumarexDoc& doc = *f.app->documents().first();
        markModified(doc);
        f.services.saveNames.append(f.path(u"set"_s));
        // The queued name "set" becomes set.lmx on disk and in the window title, and the
        // successful save clears the modified flag.
        f.frame().routeCommand(cmd::SaveAs);
        QVERIFY(QFile::exists(f.path(u"set.lmx"_s)));
        QVERIFY(!doc.IsModified());
        QCOMPARE(f.frame().activeChildFrame()->windowTitle(), u"set.lmx"_s);
        // A name with its own extension stays as typed.
        f.services.saveNames.append(f.path(u"other.cat"_s));
        f.frame().routeCommand(cmd::SaveAs);
        QVERIFY(QFile::exists(f.path(u"other.cat"_s)));
    }

    void saveDialogAsksBeforeReplacingTheFileWithTheExtension_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("replace");
        QTest::addColumn<QString>("returned");
        QTest::addColumn<int>("questions");
        QTest::newRow("replacing refused") << u"foo"_s << false << QString() << 1;
        QTest::newRow("replacing confirmed") << u"foo"_s << true << u"foo.lmx"_s << 1;
        // Nothing is asked for a new name, so the value of `replace` has no effect in this row.
        QTest::newRow("a new name") << u"bar"_s << false << u"bar.lmx"_s << 0;
    }

    void saveDialogAsksBeforeReplacingTheFileWithTheExtension()
    {
        QFETCH(QString, typed);
        QFETCH(bool, replace);
        QFETCH(QString, returned);
        QFETCH(int, questions);
        QTemporaryDir dir;
        // The existing file has the extension and the typed name "foo" has not. The question
        // appears only if the dialog checks the completed name.
        QFile existing(dir.filePath(u"foo.lmx"_s));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.close();
        // Created before saveFileName(), which does not return until the driver has closed the
        // dialog.
        SaveDialogDriver driver(typed, replace);
        ShellServices services;
        const QString chosen = services.saveFileName(nullptr, dir.filePath(u"Lumarex1.lmx"_s));
        // An empty `returned` stands for a refused save. It is mapped by hand because filePath()
        // of an empty name would yield the directory itself.
        QCOMPARE(chosen, returned.isEmpty() ? QString() : dir.filePath(returned));
        QCOMPARE(driver.questions.size(), questions);
        // Guards first(), which must not be called on an empty list.
        if (questions)
            QVERIFY2(driver.questions.first().contains(u"foo.lmx"_s),
                     qPrintable(driver.questions.first()));
    }

    // Here the services hand back the bare name, as a dialog would that adds no extension. The
    // Save As command completes it to foo.lmx and then has to ask by itself.
    void saveAsAsksBeforeReplacingWhenTheDialogLeftTheExtensionOff()
    {
        AppFixture f;
        QVERIFY(f.start());
        CLumarexDoc& doc = *f.app->documents().first();
        markModified(doc);
        const QString foo = f.path(u"foo.lmx"_s);
        QFile existing(foo);
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("keep");
        existing.close();
        f.services.saveNames.append(f.path(u"foo"_s));
        f.services.answers = {Answer::No};
        f.frame().routeCommand(cmd::SaveAs);
        QCOMPARE(f.services.texts(),
                 QStringList{u"foo.lmx already exists.\nDo you want to replace it?"_s});
        // After No the old content is untouched, and the set still counts as modified because
        // nothing was saved.
        QVERIFY(existing.open(QIODevice::ReadOnly));
        QCOMPARE(existing.readAll(), QByteArray("keep"));
        existing.close();
        QVERIFY(doc.IsModified());

        f.services.saveNames.append(f.path(u"foo"_s));
        f.services.answers = {Answer::Yes};
        f.frame().routeCommand(cmd::SaveAs);
        QVERIFY(!doc.IsModified());
        // The old content was the four bytes of "keep"; a larger file shows that the set was
        // written over it.
        QVERIFY(QFileInfo(foo).size() > 4);
    }

    void enterInDirectoryBar()
    {
        AppFixture f;
        QVERIFY(f.start());
        CLumarexDoc& doc = *f.app->documents().first();
        DirectoryBar* bar = f.frame().directoryBar();

        // A directory without pictures: an empty set and no history entry.
        const QString empty = f.path(u"empty"_s);
        QDir().mkpath(empty);
        pressEnterIn(bar, empty);
        QCOMPARE(doc.currentDirectory(), empty + u'/');
        QVERIFY(doc.preliminarySet().isEmpty());
        // Enter puts a directory into the history only when pictures were found there. The browse
        // button behaves differently: it remembers an empty directory too.
        QVERIFY(bar->items().isEmpty());

        const QString pics = pictureDirectory(f, u"pics"_s);
        pressEnterIn(bar, pics);
        QCOMPARE(doc.currentDirectory(), pics + u'/');
        QCOMPARE(doc.preliminarySet().recordCount(), 1);
        QCOMPARE(bar->items(), QStringList{pics + u'/'});

        // The history goes back to the store at exit and is there on the next start.
        f.app->ExitInstance();
        QCOMPARE(ProfileStore(f.profile()).readString(u"Path1"_s), pics + u'/');
        AppFixture next;
        // QFile::copy does not overwrite, so the profile is put in place before the second program
        // starts.
        QFile::copy(f.profile(), next.profile());
        QVERIFY(next.start());
        QCOMPARE(next.frame().directoryBar()->items(), QStringList{pics + u'/'});
    }

    void browseButton()
    {
        AppFixture f;
        QVERIFY(f.start());
        CLumarexDoc& doc = *f.app->documents().first();
        DirectoryBar* bar = f.frame().directoryBar();
        const QString pics = pictureDirectory(f, u"pics"_s);
        const QString other = f.path(u"other"_s);
        QDir().mkpath(other);

        // One entry is taken for each click, and the empty string acts as a cancelled dialog.
        f.services.directories = {QString(), pics, other, pics};
        bar->browseButton()->click(); // cancelled: nothing
        QVERIFY(doc.currentDirectory().isEmpty());
        QCOMPARE(f.services.directoryTitles.value(0), u"Выберите директорию с изображениями:"_s);
        bar->browseButton()->click();
        QCOMPARE(doc.preliminarySet().recordCount(), 1);
        QCOMPARE(bar->editText(), pics + u'/');
        bar->browseButton()->click(); // nothing found there: still remembered
        bar->browseButton()->click(); // the same directory again: once, at the top
        // The list grows from pics, to other and pics, to pics and other: a directory chosen again
        // moves to the top and is not listed twice.
        QCOMPARE(bar->items(), (QStringList{pics + u'/', other + u'/'}));
        QCOMPARE(f.app->directoryHistory()[0], pics + u'/');
    }

    void choosingFromListKeepsHistory()
    {
        AppFixture f;
        const QString pics = pictureDirectory(f, u"pics"_s);
        {
            QSettings ini(f.profile(), QSettings::IniFormat);
            ini.setValue(u"Settings/Path1"_s, u"/nowhere/"_s);
            ini.setValue(u"Settings/Path2"_s, pics + u'/');
        }
        QVERIFY(f.start());
        QComboBox* combo = f.frame().directoryBar()->combo();
        // Choosing from the list does not reorder it.
        Q_EMIT combo->activated(1);
        CLumarexDoc& doc = *f.app->documents().first();
        QCOMPARE(doc.currentDirectory(), pics + u'/');
        QCOMPARE(doc.preliminarySet().recordCount(), 1);
        QCOMPARE(f.frame().directoryBar()->items(), (QStringList{u"/nowhere/"_s, pics + u'/'}));
    }

    // The frame has one directory bar for all its windows, and its text changes with the active
    // one. A new set starts without a directory, so switching back and forth must alternate
    // between the path and the placeholder text.
    void eachWindowShowsItsOwnDirectory()
    {
        AppFixture f;
        QVERIFY(f.start());
        const QString pics = pictureDirectory(f, u"pics"_s);
        pressEnterIn(f.frame().directoryBar(), pics);
        CChildFrame* first = f.frame().activeChildFrame();
        f.app->OnFileNew();
        CChildFrame* second = f.frame().activeChildFrame();
        QVERIFY(first != second);
        QCOMPARE(f.frame().directoryBar()->editText(), DirectoryBar::noDirectoryText());
        f.frame().mdiArea()->setActiveSubWindow(first);
        QCOMPARE(f.frame().directoryBar()->editText(), pics + u'/');
        f.frame().mdiArea()->setActiveSubWindow(second);
        QCOMPARE(f.frame().directoryBar()->editText(), DirectoryBar::noDirectoryText());
    }

    void newWindowOfTheSameSet()
    {
        AppFixture f;
        QVERIFY(f.start());
        CLumarexDoc& doc = *f.app->documents().first();
        // Cascading takes the first window out of its maximised state, so the second cannot simply
        // inherit that state from it.
        f.frame().routeCommand(cmd::WindowCascade);
        f.frame().routeCommand(cmd::WindowNew);
        const QList<CChildFrame*> frames = f.app->framesOf(doc);
        QCOMPARE(frames.size(), 2);
        QCOMPARE(f.app->documents().size(), 1);
        // The numbers appear only while the set has more than one window; after the close below
        // the title is plain again.
        QCOMPARE(frames[0]->windowTitle(), u"Lumarex1:1"_s);
        QCOMPARE(frames[1]->windowTitle(), u"Lumarex1:2"_s);
        QVERIFY2(frames[1]->isMaximized(), "a new window opens maximised after a cascade");
        // The document's first two views stay those of its first window.
        auto* ui = dynamic_cast<WidgetUserInterface*>(&doc.ui());
        QVERIFY(ui);
        // Two panes for each of two windows make four views, those of the first window in front.
        QCOMPARE(ui->views().size(), 4);
        QCOMPARE(ui->views()[0], frames[0]->preliminaryPane());
        QCOMPARE(ui->views()[1], frames[0]->finalPane());

        // Closing one of two windows of a modified set asks nothing.
        markModified(doc);
        // The set stays open in the other window, so no changes are at stake and no answer is
        // queued.
        frames[1]->close();
        QTRY_COMPARE(f.app->framesOf(doc).size(), 1);
        QVERIFY(f.services.shown.isEmpty());
        QCOMPARE(frames[0]->windowTitle(), u"Lumarex1"_s);
    }

    // A new window starts in the preliminary pane; NextPane leads to the final one and PrevPane
    // back.
    void f6MovesBetweenPanes()
    {
        AppFixture f;
        QVERIFY(f.start());
        f.frame().activateWindow();
        CChildFrame* child = f.frame().activeChildFrame();
        QCOMPARE(child->activeView(), child->preliminaryPane());
        f.frame().routeCommand(cmd::NextPane);
        QCOMPARE(child->activeView(), child->finalPane());
        f.frame().routeCommand(cmd::PrevPane);
        QCOMPARE(child->activeView(), child->preliminaryPane());
    }

    void droppedFilesOpenAsSets()
    {
        AppFixture first;
        QVERIFY(first.start());
        const QString a = first.path(u"a.lmx"_s);
        const QString b = first.path(u"b.lmx"_s);
        // Saving one set under two names is enough to get two files that can be opened.
        QVERIFY(first.app->documents().first()->OnSaveDocument(a));
        QVERIFY(first.app->documents().first()->OnSaveDocument(b));

        AppFixture f;
        QVERIFY(f.start());
        QVERIFY(f.frame().acceptDrops());
        // A URL that is not a local file is refused, and no set is opened for it.
        QVERIFY(!f.frame().openDroppedFiles({QUrl(u"https://example.org/x.lmx"_s)}));
        QVERIFY(f.frame().openDroppedFiles({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)}));
        // The set from the start stays, so two files make three documents, in the order they were
        // dropped. They open through the event loop, hence the wait.
        QTRY_COMPARE(f.app->documents().size(), 3);
        QVERIFY2(f.services.shown.isEmpty(), qPrintable(f.services.texts().join(u'\n')));
        QCOMPARE(f.app->documents()[1]->title(), u"a.lmx"_s);
        QCOMPARE(f.app->documents()[2]->title(), u"b.lmx"_s);
    }

    void openingAnOpenFileShowsItsWindow()
    {
        AppFixture f;
        QVERIFY(f.start());
        const QString a = f.path(u"a.lmx"_s);
        QVERIFY(f.app->documents().first()->OnSaveDocument(a));
        // Makes another window active, so that the check below shows the first one being brought
        // back.
        f.app->OnFileNew();
        // The same document object comes back and the count stays at two: the file is not loaded a
        // second time.
        QCOMPARE(f.app->OpenDocumentFile(a), f.app->documents().first());
        QCOMPARE(f.app->documents().size(), 2);
        QCOMPARE(f.frame().activeChildFrame(),
                 f.app->framesOf(*f.app->documents().first()).first());
    }

    void secondLaunchHandsOverItsFile()
    {
        QTemporaryDir dir;
        // The name lies in a temporary directory, so the check cannot meet a program that is
        // really running.
        const QString name = dir.filePath(u"instance"_s);
        SingleInstance running(name);
        QVERIFY(running.listen());
        QSignalSpy received(&running, &SingleInstance::filesReceived);
        SingleInstance later(name);
        QVERIFY(later.handOver({u"set.lmx"_s}));
        QTRY_COMPARE(received.size(), 1);
        // The relative name arrives as an absolute path, so its meaning does not depend on the
        // receiver's working directory.
        QCOMPARE(received[0][0].toStringList(),
                 QStringList{QDir::current().absoluteFilePath(u"set.lmx"_s)});
        // Nobody else takes the socket of a running program.
        SingleInstance rival(name);
        QVERIFY(!rival.listen());
        // The failed attempt to listen must leave the first instance reachable, so it receives a
        // second message.
        QVERIFY(later.handOver({u"x.lmx"_s}));
        QTRY_COMPARE(received.size(), 2);
    }

    // A FIFO handed to the running program would block its window (and this test) in the
    // opening for good: it is refused by name.
    void handedOverFifoIsRefusedWithoutBlocking()
    {
        AppFixture f;
        f.instanceName = f.path(u"instance"_s);
        QVERIFY(f.start());
        const QString fifo = f.path(u"fifo.lmx"_s);
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QVERIFY(SingleInstance(f.instanceName).handOver({fifo}));
        QTRY_COMPARE(f.services.texts(),
                     QStringList{u"«%1» не является обычным файлом."_s.arg(fifo)});
        QCOMPARE(f.app->documents().size(), 1);
    }

    void noRunningProgramMeansNoHandOver()
    {
        QTemporaryDir dir;
        SingleInstance later(dir.filePath(u"instance"_s));
        // Nobody listens under this fresh name, and handOver() says so by returning false.
        QVERIFY(!later.handOver({u"set.lmx"_s}, 200));
    }

    void recentFileList()
    {
        AppFixture f;
        QVERIFY(f.start());
        const QString a = f.path(u"a.lmx"_s);
        QVERIFY(f.app->documents().first()->OnSaveDocument(a));
        f.services.saveNames.append(f.path(u"b"_s));
        f.frame().routeCommand(cmd::SaveAs);
        // The newest file comes first: a.lmx was saved earlier and has moved down.
        QCOMPARE(f.app->recentFiles().entries().value(0), f.path(u"b.lmx"_s));
        f.app->ExitInstance();

        AppFixture next;
        QFile::copy(f.profile(), next.profile());
        QVERIFY(next.start());
        QAction* first = next.frame().action(cmd::RecentFileFirst);
        QVERIFY(first->isVisible());
        QCOMPARE(first->text(), u"1 "_s + f.path(u"b.lmx"_s));
        // Opening from the list adds a set beside the fresh one, unlike a file named at start,
        // which replaces it.
        next.frame().routeCommand(cmd::RecentFileFirst);
        QCOMPARE(next.app->documents().size(), 2);
        QCOMPARE(next.app->documents().last()->title(), u"b.lmx"_s);
    }
};

// Supplies main() with a QApplication, which widgets need. The .moc file is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestShell)
#include "tst_app_shell.moc"
