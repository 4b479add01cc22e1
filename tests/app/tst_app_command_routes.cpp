#include "AppFixture.h"

#include "access/AccessCommands.h"
#include "app/CChildFrame.h"
#include "app/DirectoryBar.h"
#include "app/DocumentCommands.h"
#include "dialogs/DialogRegistry.h"
#include "document/CLumarexDoc.h"
#include "document/CommandIds.h"
#include "printing/GalleryCommand.h"
#include "setops/CsvCommands.h"
#include "setops/FromDirRequest.h"
#include "setops/SetOpsCommands.h"
#include "support/DocumentFixture.h"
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
using namespace Qt::StringLiterals;

namespace {

// Who takes each command, by the catalogue's own names. A command missing here has no handler
// anywhere (the clipboard keys); a command still to build is taken by the application's
// notice instead.
const QHash<int, QString>& owners()
{
    using namespace lmx::cmd;
    static const QHash<int, QString> table{
        {New, u"CLumarexApp::OnFileNew"_s},
        {Open, u"CLumarexApp::OnFileOpen"_s},
        {Exit, u"CLumarexApp::OnAppExit"_s},
        {PrintSetup, u"CLumarexApp::OnFilePrintSetup"_s},
        {About, u"CLumarexApp::OnAppAbout"_s},
        {HelpIndex, u"CLumarexApp::OnHelpIndex"_s},
        {Help, u"CLumarexApp::OnHelp"_s},
        {ContextHelp, u"CLumarexApp::OnContextHelp"_s},
        {Close, u"CLumarexDoc::OnFileClose"_s},
        {Save, u"CLumarexDoc::OnFileSave"_s},
        {SaveAs, u"CLumarexDoc::OnFileSaveAs"_s},
        {SendMail, u"CLumarexDoc::OnFileSendMail"_s},
        {Undo, u"CLumarexDoc::OnUndoLastAction"_s},
        {SaveDefaults, u"CLumarexDoc::OnSaveDefaults"_s},
        {ImportImage, u"CLumarexDoc::ImportImage"_s},
        {ManualSortOn, u"CLumarexDoc::OnManualSortOn"_s},
        {ManualSortOff, u"CLumarexDoc::OnManualSortOff"_s},
        {ImportAccess, u"CLumarexDoc::ImportFromAccess"_s},
        {ExportAccess, u"CLumarexDoc::ExportToAccess"_s},
        {ImportCsv, u"CLumarexDoc::OnImportCsv"_s},
        {ExportCsv, u"CLumarexDoc::OnExportCsv"_s},
        {FindMovedImages, u"CLumarexDoc::OnFindMovedImages"_s},
        {FindDuplicates, u"CPaneView::OnFindDuplicates"_s},
        {MakeWebGallery, u"CLumarexDoc::OnMakeWebGallery"_s},
        {WriteFieldsToXmp, u"CLumarexDoc::OnWriteFieldsToXmp"_s},
        {ReadFieldsFromXmp, u"CLumarexDoc::OnReadFieldsFromXmp"_s},
        {ReformFromDirectory, u"CPredvView::OnReformFromDirectory"_s},
        {AddSelected, u"CPredvView::OnAddSelected"_s},
        {AddAll, u"CPredvView::OnAddAll"_s},
        {ClearPreliminary, u"CPredvView::OnClearPreliminary"_s},
        {OpenPreliminaryExternally, u"CPredvView::OnOpenExternally"_s},
        {RenamePreliminaryFile, u"CPredvView::OnRenameFile"_s},
        {PreliminaryInfo, u"CPredvView::OnSetInfo"_s},
        {EditSelected, u"CLumarexView::OnEditSelected"_s},
        {EditAll, u"CLumarexView::OnEditAll"_s},
        {CopyFieldData, u"CLumarexView::OnCopyFieldData"_s},
        {DeleteFieldData, u"CLumarexView::OnDeleteFieldData"_s},
        {FillField, u"CLumarexView::OnFillField"_s},
        {FillFromMetadata, u"CLumarexView::OnFillFromMetadata"_s},
        {Sort, u"CLumarexView::OnSort"_s},
        {SetFilter, u"CLumarexView::OnSetFilter"_s},
        {RemoveFilter, u"CLumarexView::OnRemoveFilter"_s},
        {CopyToBuffer, u"CLumarexView::OnCopyToBuffer"_s},
        {PasteFromBuffer, u"CLumarexView::OnPasteFromBuffer"_s},
        {OpenFinalExternally, u"CLumarexView::OnOpenExternally"_s},
        {RenameFinalFile, u"CLumarexView::OnRenameFile"_s},
        {CopyFilesToDirectory, u"CLumarexView::OnCopyFilesToDirectory"_s},
        {DeleteSelected, u"CLumarexView::OnDeleteSelected"_s},
        {DeleteAll, u"CLumarexView::OnDeleteAll"_s},
        {FinalInfo, u"CLumarexView::OnSetInfo"_s},
        {Print, u"CLumarexDoc::OnFilePrint"_s},
        {PrintDirect, u"CLumarexDoc::OnFilePrintDirect"_s},
        {PrintPreview, u"CLumarexDoc::OnFilePrintPreview"_s},
        {ViewSettings, u"CLumarexDoc::OnViewSettings"_s},
        {FieldSettings, u"CLumarexDoc::OnFieldSettings"_s},
        {PrintLayout, u"CLumarexDoc::OnPrintLayout"_s},
        {AdvancedPrintSettings, u"CLumarexDoc::OnAdvancedPrintSettings"_s},
        {AdditionalSettings, u"CLumarexDoc::OnAdditionalSettings"_s},
        {NextPane, u"CChildFrame::OnNextPane"_s},
        {PrevPane, u"CChildFrame::OnPrevPane"_s},
        {ViewToolbar, u"CMainFrame::OnViewToolbar"_s},
        {ToggleDirectoryBar, u"CMainFrame::OnToggleDirectoryBar"_s},
        {ViewStatusBar, u"CMainFrame::OnViewStatusBar"_s},
        {WindowNew, u"CMainFrame::OnWindowNew"_s},
        {WindowCascade, u"CMainFrame::OnWindowCascade"_s},
        {WindowTile, u"CMainFrame::OnWindowTile"_s},
        {WindowArrange, u"CMainFrame::OnWindowArrange"_s},
    };
    return table;
}

QString expectedHandler(int id)
{
    if (id >= cmd::RecentFileFirst && id <= cmd::RecentFileLast)
        return u"CLumarexApp::OnOpenRecentFile"_s;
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
    if (owner == u"CLumarexDoc" || owner == u"CChildFrame" || owner == u"CPaneView")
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
            << int(Context::LeftEmpty)
            << QList<int>{Undo,           ManualSortOff,    ExportAccess,
                          ExportCsv,      FindMovedImages,  FindDuplicates,
                          MakeWebGallery, WriteFieldsToXmp, ReadFieldsFromXmp};
        QTest::newRow("right pane, empty sets")
            << int(Context::RightEmpty)
            << QList<int>{Undo,           ManualSortOff,    ExportAccess,
                          ExportCsv,      FindMovedImages,  FindDuplicates,
                          MakeWebGallery, WriteFieldsToXmp, ReadFieldsFromXmp};
        QTest::newRow("left pane, full sets, undo")
            << int(Context::LeftFull) << QList<int>{ManualSortOff, FindDuplicates};
        QTest::newRow("right pane, full sets, undo")
            << int(Context::RightFull) << QList<int>{ManualSortOff, FindDuplicates};
        QTest::newRow("filter on")
            << int(Context::Filtered) << QList<int>{Undo,         ManualSortOff, ImportImage,
                                                    ImportAccess, ImportCsv,     FindDuplicates};
        QTest::newRow("manual sort on")
            << int(Context::ManualSort) << QList<int>{Undo, ManualSortOn, FindDuplicates};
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
            fields[FieldName] = u"a.jpg"_s;
            fields[FieldImageFile] = f.path(u"a.jpg"_s);
            if (c != Context::LeftEmpty && c != Context::RightEmpty) {
                doc.preliminarySet().appendFields(fields);
                appendToFinalSet(doc, fields, u"0"_s);
            }
            if (c == Context::LeftFull || c == Context::RightFull)
                doc.RecordUndoPoint(u"правку"_s);
            if (c == Context::Filtered)
                filterToAll(doc);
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
            const QString what = u"command %1"_s.arg(id);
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
                QVERIFY2(!enabled, qPrintable(what + u" is enabled"_s));
                continue;
            }
            QVERIFY2(bound, qPrintable(what + u" reaches no handler"_s));
            QCOMPARE(QString::fromLatin1(bound->handler), expected);
            if (ruledOff.contains(id))
                QVERIFY2(!enabled, qPrintable(what + u" is enabled"_s));
            else if (id != cmd::SendMail) // also needs the desktop's mail helper
                QVERIFY2(enabled, qPrintable(what + u" is disabled"_s));
        }
    }

    // Every command a table takes is one of the program's commands, with its menu text and keys.
    void everyHandledCommandIsKnown()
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
        collect(galleryCommands());
        collect(CChildFrame::commandTable());
        collect(CMainFrame::commandTable());
        collect(CLumarexApp::commandTable());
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
        fields[FieldName] = u"a.jpg"_s;
        fields[FieldImageFile] = f.path(u"a.jpg"_s);
        doc.preliminarySet().appendFields(fields);
        fields[FieldName] = u"b.jpg"_s;
        fields[FieldImageFile] = f.path(u"b.jpg"_s);
        doc.preliminarySet().appendFields(fields);

        f.frame().routeCommand(cmd::NextPane);
        f.frame().routeCommand(cmd::AddAll);
        QVERIFY(doc.finalSet().isEmpty());
        QVERIFY(f.services.shown.isEmpty());

        f.services.answers = {Answer::Yes};
        appendToFinalSet(doc, fields, u"0"_s);
        f.frame().routeCommand(cmd::DeleteAll);
        QVERIFY(doc.finalSet().isEmpty());

        f.frame().routeCommand(cmd::PrevPane);
        f.frame().routeCommand(cmd::AddAll);
        QCOMPARE(doc.finalSet().recordCount(), qsizetype(2));
        f.frame().routeCommand(cmd::DeleteAll);
        QCOMPARE(doc.finalSet().recordCount(), qsizetype(2));
    }

    // The duplicates search works on the set of the active pane: on with two records there,
    // whatever the other set holds, and run from that pane.
    void duplicatesFollowTheActivePane()
    {
        AppFixture f;
        QVERIFY(f.start());
        CLumarexDoc& doc = *f.app->documents().first();
        std::array<QString, kFieldCount> fields;
        fields[FieldImageFile] = f.path(u"a.jpg"_s);
        doc.preliminarySet().appendFields(fields);
        doc.preliminarySet().appendFields(fields);
        appendToFinalSet(doc, fields, u"0"_s);
        QAction* action = f.frame().action(cmd::FindDuplicates);
        f.frame().updateCommandStates();
        QVERIFY(action->isEnabled());
        f.frame().routeCommand(cmd::NextPane);
        f.frame().updateCommandStates();
        QVERIFY2(!action->isEnabled(), "one record in the final set, yet on");
        appendToFinalSet(doc, fields, u"1"_s);
        f.frame().updateCommandStates();
        QVERIFY(action->isEnabled());

        f.services.answers = {Answer::Cancel};
        f.frame().routeCommand(cmd::FindDuplicates);
        // The question of the mode, from the final pane; cancelled, it changes nothing.
        QCOMPARE(f.services.shown.size(), 1);
        QVERIFY2(f.services.texts().first().startsWith(u"Искать также уменьшенные"_s),
                 qPrintable(f.services.texts().first()));
        QCOMPARE(doc.finalSet().recordCount(), qsizetype(2));
    }

    // Clearing and reforming the preliminary set from its pane bring the shared bar in line,
    // and a reform puts its directory into the history.
    void preliminaryCommandsUpdateTheBar()
    {
        AppFixture f;
        QVERIFY(f.start());
        CLumarexDoc& doc = *f.app->documents().first();
        const QString pictures = f.path(u"pictures/"_s);
        QVERIFY(QDir().mkpath(pictures));
        QFile file(pictures + u"a.jpg"_s);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        DialogRegistry& registry = DialogRegistry::instance();
        const DialogRegistry::Runner original = *registry.find(FromDirRequest::name());
        registry.add(FromDirRequest::name(), [&](DialogRequest& r, QWidget*) {
            auto& request = static_cast<FromDirRequest&>(r);
            request.directory = pictures;
            request.names = {u"a.jpg"_s};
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
        fields[FieldName] = u"a.jpg"_s;
        fields[FieldImageFile] = f.path(u"a.jpg"_s);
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
