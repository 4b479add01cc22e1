#include "AppFixture.h"

#include "access/AccessCommands.h"
#include "app/CChildFrame.h"
#include "app/CommandsToBuild.h"
#include "app/DirectoryBar.h"
#include "app/DocumentCommands.h"
#include "dialogs/DialogRegistry.h"
#include "document/CLumarexDoc.h"
#include "document/CommandIds.h"
#include "setops/CsvCommands.h"
#include "setops/FromDirRequest.h"
#include "setops/SetOpsCommands.h"
#include "support/WindowsLeft.h"
#include "views/CLumarexView.h"
#include "views/CPredvView.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QTest>

using namespace lmx;
using namespace lmx::test;

namespace {

// Who takes each command, by the catalogue's own names. A command missing here has no handler
// anywhere (the clipboard keys); a command still to build is taken by the application's
// notice instead.
const QHash<int, QString>& owners()
{
    using namespace lmx::cmd;
    static const QHash<int, QString> table{
        {New, QStringLiteral("CLumarexApp::OnFileNew")},
        {Open, QStringLiteral("CLumarexApp::OnFileOpen")},
        {Exit, QStringLiteral("CLumarexApp::OnAppExit")},
        {PrintSetup, QStringLiteral("CLumarexApp::OnFilePrintSetup")},
        {About, QStringLiteral("CLumarexApp::OnAppAbout")},
        {HelpIndex, QStringLiteral("CLumarexApp::OnHelpIndex")},
        {Help, QStringLiteral("CLumarexApp::OnHelp")},
        {ContextHelp, QStringLiteral("CLumarexApp::OnContextHelp")},
        {Close, QStringLiteral("CLumarexDoc::OnFileClose")},
        {Save, QStringLiteral("CLumarexDoc::OnFileSave")},
        {SaveAs, QStringLiteral("CLumarexDoc::OnFileSaveAs")},
        {SendMail, QStringLiteral("CLumarexDoc::OnFileSendMail")},
        {Undo, QStringLiteral("CLumarexDoc::OnUndoLastAction")},
        {SaveDefaults, QStringLiteral("CLumarexDoc::OnSaveDefaults")},
        {ImportImage, QStringLiteral("CLumarexDoc::ImportImage")},
        {ManualSortOn, QStringLiteral("CLumarexDoc::OnManualSortOn")},
        {ManualSortOff, QStringLiteral("CLumarexDoc::OnManualSortOff")},
        {ImportAccess, QStringLiteral("CLumarexDoc::ImportFromAccess")},
        {ExportAccess, QStringLiteral("CLumarexDoc::ExportToAccess")},
        {ImportCsv, QStringLiteral("CLumarexDoc::OnImportCsv")},
        {ExportCsv, QStringLiteral("CLumarexDoc::OnExportCsv")},
        {ReformFromDirectory, QStringLiteral("CPredvView::OnReformFromDirectory")},
        {AddSelected, QStringLiteral("CPredvView::OnAddSelected")},
        {AddAll, QStringLiteral("CPredvView::OnAddAll")},
        {ClearPreliminary, QStringLiteral("CPredvView::OnClearPreliminary")},
        {OpenPreliminaryExternally, QStringLiteral("CPredvView::OnOpenExternally")},
        {RenamePreliminaryFile, QStringLiteral("CPredvView::OnRenameFile")},
        {PreliminaryInfo, QStringLiteral("CPredvView::OnSetInfo")},
        {EditSelected, QStringLiteral("CLumarexView::OnEditSelected")},
        {EditAll, QStringLiteral("CLumarexView::OnEditAll")},
        {CopyFieldData, QStringLiteral("CLumarexView::OnCopyFieldData")},
        {DeleteFieldData, QStringLiteral("CLumarexView::OnDeleteFieldData")},
        {FillField, QStringLiteral("CLumarexView::OnFillField")},
        {Sort, QStringLiteral("CLumarexView::OnSort")},
        {SetFilter, QStringLiteral("CLumarexView::OnSetFilter")},
        {RemoveFilter, QStringLiteral("CLumarexView::OnRemoveFilter")},
        {CopyToBuffer, QStringLiteral("CLumarexView::OnCopyToBuffer")},
        {PasteFromBuffer, QStringLiteral("CLumarexView::OnPasteFromBuffer")},
        {OpenFinalExternally, QStringLiteral("CLumarexView::OnOpenExternally")},
        {RenameFinalFile, QStringLiteral("CLumarexView::OnRenameFile")},
        {CopyFilesToDirectory, QStringLiteral("CLumarexView::OnCopyFilesToDirectory")},
        {DeleteSelected, QStringLiteral("CLumarexView::OnDeleteSelected")},
        {DeleteAll, QStringLiteral("CLumarexView::OnDeleteAll")},
        {FinalInfo, QStringLiteral("CLumarexView::OnSetInfo")},
        {Print, QStringLiteral("CLumarexDoc::OnFilePrint")},
        {PrintDirect, QStringLiteral("CLumarexDoc::OnFilePrintDirect")},
        {PrintPreview, QStringLiteral("CLumarexDoc::OnFilePrintPreview")},
        {ViewSettings, QStringLiteral("CLumarexDoc::OnViewSettings")},
        {FieldSettings, QStringLiteral("CLumarexDoc::OnFieldSettings")},
        {PrintLayout, QStringLiteral("CLumarexDoc::OnPrintLayout")},
        {AdvancedPrintSettings, QStringLiteral("CLumarexDoc::OnAdvancedPrintSettings")},
        {AdditionalSettings, QStringLiteral("CLumarexDoc::OnAdditionalSettings")},
        {NextPane, QStringLiteral("CChildFrame::OnNextPane")},
        {PrevPane, QStringLiteral("CChildFrame::OnPrevPane")},
        {ViewToolbar, QStringLiteral("CMainFrame::OnViewToolbar")},
        {ToggleDirectoryBar, QStringLiteral("CMainFrame::OnToggleDirectoryBar")},
        {ViewStatusBar, QStringLiteral("CMainFrame::OnViewStatusBar")},
        {WindowNew, QStringLiteral("CMainFrame::OnWindowNew")},
        {WindowCascade, QStringLiteral("CMainFrame::OnWindowCascade")},
        {WindowTile, QStringLiteral("CMainFrame::OnWindowTile")},
        {WindowArrange, QStringLiteral("CMainFrame::OnWindowArrange")},
    };
    return table;
}

QString expectedHandler(int id)
{
    if (commandsStillToBuild().contains(id))
        return QStringLiteral("CLumarexApp::notifyNotAvailable");
    if (id >= cmd::RecentFileFirst && id <= cmd::RecentFileLast)
        return QStringLiteral("CLumarexApp::OnOpenRecentFile");
    return owners().value(id);
}

enum class Context { NoSet, LeftEmpty, RightEmpty, LeftFull, RightFull, Filtered, ManualSort };

// Whether the layer of a handler is on the route in a context.
bool onRoute(const QString& handler, Context context)
{
    const QString owner = handler.section(u':', 0, 0);
    const bool setOpen = context != Context::NoSet;
    const bool left = context == Context::LeftEmpty || context == Context::LeftFull;
    if (owner == u"CPredvView")
        return left;
    if (owner == u"CLumarexView")
        return setOpen && !left;
    if (owner == u"CLumarexDoc" || owner == u"CChildFrame")
        return setOpen;
    return true;
}

} // namespace

class TestCommandRoutes : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { lmx::test::verifyNoWindowsLeft(); }
    // Every command of the menus and keys, in each context the enabled rules tell apart: the
    // command is enabled exactly when a layer on the route takes it and its rule allows it,
    // and the layer that takes it is the one named for it.
    void everyCommandReachesItsHandler_data()
    {
        QTest::addColumn<int>("context");
        QTest::addColumn<QList<int>>("ruledOff"); // taken on the route, disabled by the rule
        using namespace lmx::cmd;
        QTest::newRow("no set") << int(Context::NoSet)
                                << QList<int>{WindowNew, WindowCascade, WindowTile, WindowArrange};
        QTest::newRow("left pane, empty sets")
            << int(Context::LeftEmpty) << QList<int>{Undo, ManualSortOff, ExportAccess, ExportCsv};
        QTest::newRow("right pane, empty sets")
            << int(Context::RightEmpty) << QList<int>{Undo, ManualSortOff, ExportAccess, ExportCsv};
        QTest::newRow("left pane, full sets, undo")
            << int(Context::LeftFull) << QList<int>{ManualSortOff};
        QTest::newRow("right pane, full sets, undo")
            << int(Context::RightFull) << QList<int>{ManualSortOff};
        QTest::newRow("filter on")
            << int(Context::Filtered)
            << QList<int>{Undo, ManualSortOff, ImportImage, ImportAccess, ImportCsv};
        QTest::newRow("manual sort on")
            << int(Context::ManualSort) << QList<int>{Undo, ManualSortOn};
    }
    void everyCommandReachesItsHandler()
    {
        QFETCH(int, context);
        QFETCH(QList<int>, ruledOff);
        const Context c = Context(context);
        AppFixture f;
        QVERIFY(f.start());
        if (c == Context::NoSet) {
            f.frame().routeCommand(cmd::Close);
            QTRY_VERIFY(!f.frame().activeChildFrame());
        } else {
            CLumarexDoc& doc = *f.app->documents().first();
            std::array<QString, kFieldCount> fields;
            fields[FieldName] = QStringLiteral("a.jpg");
            fields[FieldImageFile] = f.path(QStringLiteral("a.jpg"));
            if (c != Context::LeftEmpty && c != Context::RightEmpty) {
                doc.preliminarySet().appendFields(fields);
                doc.finalSet().appendFields(fields, QStringLiteral("0"));
            }
            if (c == Context::LeftFull || c == Context::RightFull)
                doc.RecordUndoPoint(QStringLiteral("правку"));
            if (c == Context::Filtered) {
                doc.fullSet().copyFrom(doc.finalSet());
                doc.setFilterActive(true);
            }
            if (c == Context::ManualSort)
                doc.OnManualSortOn();
            if (c != Context::LeftEmpty && c != Context::LeftFull)
                f.frame().routeCommand(cmd::NextPane);
            CChildFrame* frame = f.frame().activeChildFrame();
            QVERIFY(frame);
            const bool leftActive = c == Context::LeftEmpty || c == Context::LeftFull;
            QCOMPARE(frame->activeView(),
                     leftActive ? frame->preliminaryPane() : frame->finalPane());
        }
        f.frame().updateCommandStates();

        for (const CommandInfo& info : commands::all()) {
            const int id = info.id;
            const QString what = QStringLiteral("command %1").arg(id);
            const std::optional<BoundCommand> bound = f.frame().resolveCommand(id);
            QAction* action = f.frame().action(id);
            // A recent-file item without a file is hidden, and a hidden action is off.
            if (!action->isVisible())
                continue;
            const bool enabled = action->isEnabled();
            QVERIFY2(enabled == (bound && bound->enabled), qPrintable(what));
            const QString expected = expectedHandler(id);
            if (expected.isEmpty() || !onRoute(expected, c)) {
                // No handler for it on this route: disabled, whoever else might take it.
                QVERIFY2(!enabled, qPrintable(what + QStringLiteral(" is enabled")));
                continue;
            }
            QVERIFY2(bound, qPrintable(what + QStringLiteral(" reaches no handler")));
            QCOMPARE(QString::fromLatin1(bound->handler), expected);
            const bool stillToBuild = commandsStillToBuild().contains(id);
            if (stillToBuild && c == Context::NoSet) {
                // The notice stands in for its layer: only the program's own commands work
                // without a set.
                QCOMPARE(enabled, owners().value(id).startsWith(u"CLumarexApp::"));
            } else if (ruledOff.contains(id))
                QVERIFY2(!enabled, qPrintable(what + QStringLiteral(" is enabled")));
            else if (id != cmd::SendMail) // also needs the desktop's mail helper
                QVERIFY2(enabled, qPrintable(what + QStringLiteral(" is disabled")));
        }
    }

    // A command still to build is taken by the notice only as long as no layer's table takes
    // it: the notice would otherwise answer for it wherever that layer is off the route.
    void commandsStillToBuildHaveNoHandler()
    {
        QSet<int> handled;
        const auto collect = [&handled](const auto& table) {
            for (const auto& entry : table) {
                for (int id = entry.id; id <= std::max(entry.id, entry.last); ++id)
                    handled.insert(id);
            }
        };
        collect(CPredvView::commandTable());
        collect(CLumarexView::commandTable());
        collect(documentCommands());
        collect(setOpsCommands());
        collect(accessCommands());
        collect(csvCommands());
        collect(CChildFrame::commandTable());
        collect(CMainFrame::commandTable());
        collect(CLumarexApp::commandTable());
        for (int id : commandsStillToBuild())
            QVERIFY2(!handled.contains(id), qPrintable(QString::number(id)));
        // And every command a table takes is one of the program's commands.
        for (int id : std::as_const(handled))
            QVERIFY2(commands::find(id), qPrintable(QString::number(id)));
    }

    // The same command from the menu, the toolbar or a key runs the one handler of the active
    // pane; with the other pane active it is off and does nothing.
    void paneCommandsRunOnlyFromTheirPane()
    {
        AppFixture f;
        QVERIFY(f.start());
        CLumarexDoc& doc = *f.app->documents().first();
        std::array<QString, kFieldCount> fields;
        fields[FieldName] = QStringLiteral("a.jpg");
        fields[FieldImageFile] = f.path(QStringLiteral("a.jpg"));
        doc.preliminarySet().appendFields(fields);
        fields[FieldName] = QStringLiteral("b.jpg");
        fields[FieldImageFile] = f.path(QStringLiteral("b.jpg"));
        doc.preliminarySet().appendFields(fields);

        f.frame().routeCommand(cmd::NextPane);
        f.frame().routeCommand(cmd::AddAll);
        QVERIFY(doc.finalSet().isEmpty());
        QVERIFY(f.services.shown.isEmpty());

        f.services.answers = {Answer::Yes};
        doc.finalSet().appendFields(fields, QStringLiteral("0"));
        f.frame().routeCommand(cmd::DeleteAll);
        QVERIFY(doc.finalSet().isEmpty());

        f.frame().routeCommand(cmd::PrevPane);
        f.frame().routeCommand(cmd::AddAll);
        QCOMPARE(doc.finalSet().recordCount(), qsizetype(2));
        f.frame().routeCommand(cmd::DeleteAll);
        QCOMPARE(doc.finalSet().recordCount(), qsizetype(2));
    }

    // Clearing and reforming the preliminary set from its pane bring the shared bar in line,
    // and a reform puts its directory into the history.
    void preliminaryCommandsUpdateTheBar()
    {
        AppFixture f;
        QVERIFY(f.start());
        CLumarexDoc& doc = *f.app->documents().first();
        const QString pictures = f.path(QStringLiteral("pictures/"));
        QVERIFY(QDir().mkpath(pictures));
        QFile file(pictures + QStringLiteral("a.jpg"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        DialogRegistry& registry = DialogRegistry::instance();
        const DialogRegistry::Runner original = *registry.find(FromDirRequest::name());
        registry.add(FromDirRequest::name(), [&](DialogRequest& r, QWidget*) {
            auto& request = static_cast<FromDirRequest&>(r);
            request.directory = pictures;
            request.names = {QStringLiteral("a.jpg")};
            return true;
        });
        f.frame().routeCommand(cmd::ReformFromDirectory);
        registry.add(FromDirRequest::name(), original);
        QCOMPARE(doc.preliminarySet().recordCount(), qsizetype(1));
        QCOMPARE(f.frame().directoryBar()->editText(), pictures);
        QCOMPARE(f.frame().directoryBar()->items().value(0), pictures);
        QCOMPARE(f.app->directoryHistory()[0], pictures);

        f.frame().routeCommand(cmd::ClearPreliminary);
        QVERIFY(doc.preliminarySet().isEmpty());
        QCOMPARE(f.frame().directoryBar()->editText(), DirectoryBar::noDirectoryText());
    }

    // States follow what they read without a menu being opened: the toolbar's undo button
    // turns on when the document records an undo point and off when the undo is used.
    void statesFollowTheDocument()
    {
        AppFixture f;
        QVERIFY(f.start());
        CLumarexDoc& doc = *f.app->documents().first();
        QAction* undo = f.frame().action(cmd::Undo);
        QVERIFY(!undo->isEnabled());
        std::array<QString, kFieldCount> fields;
        fields[FieldName] = QStringLiteral("a.jpg");
        fields[FieldImageFile] = f.path(QStringLiteral("a.jpg"));
        doc.preliminarySet().appendFields(fields);
        QCOMPARE(f.frame().activeChildFrame()->activeView(),
                 f.frame().activeChildFrame()->preliminaryPane());
        f.frame().routeCommand(cmd::AddSelected);
        QCOMPARE(doc.finalSet().recordCount(), qsizetype(1));
        QVERIFY(undo->isEnabled());
        f.services.answers = {Answer::Yes};
        doc.OnUndoLastAction();
        QCOMPARE(doc.finalSet().recordCount(), qsizetype(0));
        QTRY_VERIFY(!undo->isEnabled());
    }
};

QTEST_MAIN(TestCommandRoutes)
#include "tst_app_command_routes.moc"
