// The manual and the ways to it: every link resolves, every command has a topic, and the help
// keys open the topic of what the user is looking at.
#include "AppFixture.h"

#include "app/CChildFrame.h"
#include "app/CommandTable.h"
#include "app/HelpManual.h"
#include "app/HelpMode.h"
#include "dialogs/CMyAbout.h"
#include "document/CommandIds.h"
#include "support/WindowsLeft.h"
#include "views/CSetView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolBar>

using namespace lmx;
using namespace lmx::test;
using namespace Qt::StringLiterals;

namespace {

QString manualDir()
{
    // The macro has to be a string literal, as it is joined with the rest of the path at compile
    // time.
    return QStringLiteral(LUMAREX_SOURCE_DIR "/docs/manual");
}

// A page that can't be opened reads as empty and so has no anchors or links.
QString readPage(const QString& page)
{
    QFile file(QDir(manualDir()).filePath(page));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QSet<QString> anchorsOf(const QString& page)
{
    // The leading white space keeps attributes that merely end in "id", such as data-id, from
    // matching. Only double quotes are recognised.
    static const QRegularExpression id(u"\\sid=\"([^\"]+)\""_s);
    QSet<QString> anchors;
    for (const auto& m : id.globalMatch(readPage(page)))
        anchors.insert(m.captured(1));
    return anchors;
}

// "page.html#anchor" names an existing page and, when given, an id on it.
QString brokenReason(const QString& topic)
{
    // "final.html#cmd-200" splits into the page final.html and the anchor cmd-200. Without a "#"
    // the anchor is empty and only the page is checked.
    const QString page = topic.section(u'#', 0, 0);
    const QString anchor = topic.section(u'#', 1);
    if (!QFileInfo::exists(QDir(manualDir()).filePath(page)))
        return u"no page "_s + page;
    if (!anchor.isEmpty() && !anchorsOf(page).contains(anchor))
        return u"no anchor "_s + topic;
    return {};
}

// Walks submenus depth first and appends to ids, so several menus can be gathered in one list. The
// recent files entry stands for a range of commands and is represented by its first id. Separators
// add nothing.
void collectCommands(const QList<MenuNode>& nodes, QList<int>& ids)
{
    for (const MenuNode& node : nodes) {
        if (node.kind == MenuNode::Kind::Command)
            ids.append(node.id);
        else if (node.kind == MenuNode::Kind::Popup)
            collectCommands(node.children, ids);
        else if (node.kind == MenuNode::Kind::RecentFiles)
            ids.append(cmd::RecentFileFirst);
    }
}

// Closes the modal dialog open now, once the event loop runs.
void closeModalSoon()
{
    // If no dialog is open when the shot fires, nothing happens.
    QTimer::singleShot(0, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
}

} // namespace

class TestHelp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { lmx::test::verifyNoWindowsLeft(); }
    // Runs once before the other tests, so that the program started by each fixture finds the
    // manual in the source tree.
    void initTestCase() { qputenv("LUMAREX_MANUAL_DIR", manualDir().toUtf8()); }

    void everyLinkResolves()
    {
        static const QRegularExpression href(u"href=\"([^\"]+)\""_s);
        const QStringList pages = QDir(manualDir()).entryList({u"*.html"_s});
        // Guards against a wrong directory, where the loop would have no pages and find nothing
        // broken.
        QVERIFY(pages.contains(u"index.html"_s));
        int links = 0;
        for (const QString& page : pages) {
            for (const auto& m : href.globalMatch(readPage(page))) {
                QString target = m.captured(1);
                QVERIFY2(!target.contains(u"://"_s), qPrintable(page + u' ' + target));
                // A link within a page lacks the page name: "#rules" on sorting.html becomes
                // "sorting.html#rules".
                if (target.startsWith(u'#'))
                    target = page + target;
                const QString reason = brokenReason(target);
                QVERIFY2(reason.isEmpty(), qPrintable(page + u": "_s + reason));
                ++links;
            }
        }
        // Fails if the pattern matches nothing at all, which would otherwise look like success.
        QVERIFY(links > 0);
    }

    // Every entry of every menu and the toolbar, and every key of the command table.
    void everyCommandHasATopic()
    {
        QList<int> ids;
        collectCommands(commands::setWindowMenu(), ids);
        collectCommands(commands::noSetMenu(), ids);
        collectCommands(commands::leftPaneMenu().children, ids);
        collectCommands(commands::rightPaneMenu().children, ids);
        // A 0 in the toolbar list is a separator, not a command.
        for (int id : commands::toolbar())
            if (id != 0)
                ids.append(id);
        // Adds commands that have only a key and stand in no menu. Ids found twice are just
        // checked twice.
        for (const CommandInfo& info : commands::all())
            ids.append(info.id);
        for (int id : std::as_const(ids)) {
            const QString topic = HelpManual::commandTopic(id);
            // Needed beside brokenReason: an empty topic has an empty page name, which resolves to
            // the manual directory itself and would pass as existing.
            QVERIFY2(!topic.isEmpty(), qPrintable(QString::number(id)));
            const QString reason = brokenReason(topic);
            QVERIFY2(reason.isEmpty(), qPrintable(QString::number(id) + u' ' + reason));
        }
    }

    void everyDialogHasATopic()
    {
        for (const char* name :
             {"CSort",           "CFilter",      "CCopyData",          "CDelData",
              "CPasteData",      "CFromDir",     "CEditSel",           "CEditAll",
              "CMyRename",       "CErrorDlg",    "CLeftInfo",          "CRightInfo",
              "CDataImport",     "CDataExport",  "CNastrView",         "CNastrFields",
              "CNastrPrnMaket",  "CNastrPrnAdv", "CNastrDop",          "CMyAbout",
              "CCsvImport",      "CCsvExport",   "CMovedImagesSearch", "CMovedImagesConfirm",
              "CSetFileChanged", "CXmpReport"}) {
            const QString topic = HelpManual::dialogTopic(u"lmx::"_s + QLatin1String(name));
            QVERIFY2(topic.contains(u'#'), name);
            QVERIFY2(brokenReason(topic).isEmpty(), qPrintable(brokenReason(topic)));
        }
    }

    // The sort and filter dialogs point to "правилами, описанными в справке".
    void rulesPageExists()
    {
        const QString page = readPage(u"sorting.html"_s);
        QVERIFY(anchorsOf(u"sorting.html"_s).contains(u"rules"_s));
        // Sample values and formats the rules must mention: dates in three notations, a decimal
        // comma and a duration.
        for (const char* fact : {"31.12.2005", "2005-12-31", "31 декабря 2005", "3,5", "Ч:ММ:СС"})
            QVERIFY2(page.contains(QString::fromUtf8(fact)), fact);
    }

    void helpKeysOpenTheirTopics()
    {
        AppFixture f;
        QVERIFY(f.start());
        // The order of the calls gives the order of the URLs: the index first, then the topic of
        // the pane active at the start, then that of the pane F6 leads to.
        f.frame().routeCommand(cmd::HelpIndex);
        f.frame().routeCommand(cmd::Help);
        f.frame().routeCommand(cmd::NextPane);
        f.frame().routeCommand(cmd::Help);
        QCOMPARE(f.services.openedUrls.size(), 3);
        QCOMPARE(f.services.openedUrls[0], HelpManual::url(u"index.html"_s));
        QCOMPARE(f.services.openedUrls[1].fileName(), u"preliminary.html"_s);
        QCOMPARE(f.services.openedUrls[2].fileName(), u"final.html"_s);
        QVERIFY(f.services.shown.isEmpty());
    }

    void f1InDialogOpensItsTopic()
    {
        AppFixture f;
        QVERIFY(f.start());
        // Queued first, because the About command blocks in the dialog's event loop. The shot
        // sends F1 there and then queues the closing, so that routeCommand can return.
        QTimer::singleShot(0, [] {
            QWidget* dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            QTest::keyClick(dialog, Qt::Key_F1);
            closeModalSoon();
        });
        f.frame().routeCommand(cmd::About);
        QCOMPARE(f.services.openedUrls.size(), 1);
        // The anchor is "dlg-" and the class name without its namespace.
        QCOMPARE(f.services.openedUrls[0].fragment(), u"dlg-CMyAbout"_s);
    }

    // Shift+F1: the help cursor until the next click, whose target names the topic.
    void contextHelpMode()
    {
        AppFixture f;
        QVERIFY(f.start());
        f.frame().routeCommand(cmd::ContextHelp);
        QVERIFY(f.app->helpMode()->isActive());
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WhatsThisCursor);
        CChildFrame* frame = f.frame().activeChildFrame();
        // The click ends the mode and takes the help cursor away, besides opening the topic.
        QTest::mouseClick(frame->finalPane()->viewport(), Qt::LeftButton);
        QVERIFY(!f.app->helpMode()->isActive());
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(f.services.openedUrls.size(), 1);
        QCOMPARE(f.services.openedUrls[0].fileName(), u"final.html"_s);

        f.frame().routeCommand(cmd::ContextHelp);
        // Escape leaves the mode without opening anything, so the count of URLs stays at 1.
        QTest::keyClick(frame->finalPane(), Qt::Key_Escape);
        QVERIFY(!f.app->helpMode()->isActive());
        QCOMPARE(f.services.openedUrls.size(), 1);
    }

    // With a menu open, Shift+F1 starts help mode and a click on an item opens its topic, not
    // the command; Esc closes the open menu first and ends help mode with the next press.
    void contextHelpInAnOpenMenu()
    {
        AppFixture f;
        QVERIFY(f.start());
        QMenu* menu = f.frame().rightPaneMenu();
        QAction* rename = f.frame().action(cmd::RenameFinalFile);
        QSignalSpy triggered(rename, &QAction::triggered);
        menu->popup(QPoint(0, 0));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        QTest::keyClick(menu, Qt::Key_F1, Qt::ShiftModifier);
        QVERIFY(f.app->helpMode()->isActive());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(rename).center());
        QVERIFY(!f.app->helpMode()->isActive());
        QTRY_VERIFY(!menu->isVisible());
        QCOMPARE(triggered.count(), 0);
        QCOMPARE(f.services.openedUrls.size(), 1);
        QCOMPARE(f.services.openedUrls[0].fragment(), u"cmd-200"_s);

        menu->popup(QPoint(0, 0));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        f.frame().routeCommand(cmd::ContextHelp);
        QTest::keyClick(menu, Qt::Key_Escape);
        QTRY_VERIFY(!menu->isVisible());
        QVERIFY(f.app->helpMode()->isActive());
        QTest::keyClick(f.frame().activeChildFrame()->finalPane(), Qt::Key_Escape);
        QVERIFY(!f.app->helpMode()->isActive());
        QCOMPARE(f.services.openedUrls.size(), 1);
    }

    void topicOfMenuItemAndToolbar()
    {
        AppFixture f;
        QVERIFY(f.start());
        QMenu* menu = f.frame().rightPaneMenu();
        QAction* rename = f.frame().action(cmd::RenameFinalFile);
        // The menu must be on screen before its items have a geometry and a global position to ask
        // for.
        menu->popup(QPoint(0, 0));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        // topicOf takes screen coordinates, while actionGeometry is relative to the menu.
        const QPoint at = menu->mapToGlobal(menu->actionGeometry(rename).center());
        QCOMPARE(HelpMode::topicOf(menu, at), u"final.html#cmd-200"_s);
        menu->close();
        QCOMPARE(HelpMode::topicOf(f.frame().toolBar(), QPoint()), HelpManual::toolbarTopic());
    }
};

QTEST_MAIN(TestHelp)
#include "tst_app_help.moc"
