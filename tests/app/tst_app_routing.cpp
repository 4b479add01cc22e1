#include "AppFixture.h"

#include "app/CChildFrame.h"
#include "app/TerminationSignals.h"
#include "app/WidgetUserInterface.h"
#include "document/CLumarexDoc.h"
#include "document/CommandIds.h"
#include "support/DocumentFixture.h"
#include "support/WindowsLeft.h"
#include "views/CSetView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <csignal>

using namespace lmx;
using namespace lmx::test;
using namespace Qt::StringLiterals;

namespace {

// A pane that counts what the shell asks of it and rules on one command.
class CountingPane : public CSetView
{
public:
    // Strong focus lets the pane take the keyboard by click and by Tab, as a pane that can become
    // the active view should.
    CountingPane(CLumarexDoc& doc, QWidget* parent) : CSetView(doc, parent)
    {
        setFocusPolicy(Qt::StrongFocus);
    }
    // Takes `handled` (enabled unless it is also `ruled`) and records every command it ran.
    std::optional<BoundCommand> command(int command) override
    {
        asked.append(command);
        // An empty result passes the command on to the next layer, while a bound one stops it here
        // even when it is disabled.
        if (command != handled)
            return std::nullopt;
        // With ruled at -1 the first half is true and the command is enabled. When ruled equals
        // the command, ruling alone decides. The run function holds this pane by pointer, so it
        // must not be called after the pane is gone.
        return BoundCommand{"CountingPane", command != ruled || ruling,
                            [this, command] { commands.append(command); }};
    }
    // Updates and repaints are counted apart, because a redraw of all views arrives by the first
    // way and a redraw of a single pane by the second.
    void OnUpdate() override { ++updates; }
    void repaintPane() override { ++repaints; }

    QList<int> asked;
    QList<int> commands;
    // The value -1 matches none of the command ids used here, so a fresh pane declines everything
    // and the document decides.
    int handled = -1;
    int ruled = -1;
    bool ruling = false;
    int updates = 0;
    int repaints = 0;
};

// Both sides get the same kind of pane, so a test can tell them apart only by position. The parent
// passed in owns the new pane.
PaneFactory countingPanes()
{
    PaneFactory f;
    f.preliminary = [](CLumarexDoc& doc, QWidget* parent) -> CSetView* {
        return new CountingPane(doc, parent);
    };
    f.final = f.preliminary;
    return f;
}

// Adds a start of its own beside the one of AppFixture. A test that calls the inherited start()
// must not use pane(), whose cast relies on counting panes.
struct RoutingFixture : AppFixture
{
    bool startWithCountingPanes()
    {
        CLumarexApp::Options options;
        options.profileFile = profile();
        // The program gets pointers to the fixture's services and clock, so messages land in lists
        // the test can read and both must outlive the program.
        options.services = &services;
        options.clock = &clock;
        // Keeps the start independent of another running instance of the program.
        options.singleInstance = false;
        options.panes = countingPanes();
        app = std::make_unique<CLumarexApp>(std::move(options));
        return app->InitInstance({});
    }
    // Window counts the frames of the first document from 0, and column 0 is the preliminary pane,
    // any other value the final one. The window must exist: value() gives null for an index out of
    // range.
    CountingPane* pane(int window, int column) const
    {
        CChildFrame* frame = app->framesOf(*app->documents().first()).value(window);
        return static_cast<CountingPane*>(column == 0 ? frame->preliminaryPane()
                                                      : frame->finalPane());
    }
};

} // namespace

class TestRouting : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { lmx::test::verifyNoWindowsLeft(); }
    // Redraws address the document's first two views: those of its first window.
    void redrawRequests_data()
    {
        // The lists follow the view order: first window preliminary and final, then second window
        // preliminary and final. {0,1,0,0} is therefore the final pane of the first window.
        QTest::addColumn<int>("what");
        QTest::addColumn<QList<int>>("updates");  // per view, in view order
        QTest::addColumn<QList<int>>("repaints"); // per view, in view order
        QTest::newRow("all views")
            << int(Redraw::AllViews) << QList<int>{1, 1, 1, 1} << QList<int>{0, 0, 0, 0};
        QTest::newRow("final pane")
            << int(Redraw::FinalPane) << QList<int>{0, 0, 0, 0} << QList<int>{0, 1, 0, 0};
        QTest::newRow("preliminary pane")
            << int(Redraw::PreliminaryPane) << QList<int>{0, 0, 0, 0} << QList<int>{1, 0, 0, 0};
    }
    void redrawRequests()
    {
        QFETCH(int, what);
        QFETCH(QList<int>, updates);
        QFETCH(QList<int>, repaints);
        RoutingFixture f;
        QVERIFY(f.startWithCountingPanes());
        CLumarexDoc& doc = *f.app->documents().first();
        // A second window on the same document makes four views, so a request that wrongly reached
        // the later two would be counted.
        f.app->newWindow(doc);
        QList<CountingPane*> panes{f.pane(0, 0), f.pane(0, 1), f.pane(1, 0), f.pane(1, 1)};
        // Opening the windows may already have caused updates; counting starts from zero just
        // before the request.
        for (CountingPane* p : panes)
            p->updates = p->repaints = 0;
        doc.ui().requestRedraw(Redraw(what));
        for (qsizetype i = 0; i < panes.size(); ++i) {
            QVERIFY2(panes[i]->updates == updates[i], qPrintable(u"view %1"_s.arg(i)));
            QVERIFY2(panes[i]->repaints == repaints[i], qPrintable(u"view %1"_s.arg(i)));
        }
    }

    void statusTextGoesToTheMainFrame()
    {
        RoutingFixture f;
        QVERIFY(f.startWithCountingPanes());
        CLumarexDoc& doc = *f.app->documents().first();
        filterToAll(doc);
        doc.UpdateStatusText();
        QCOMPARE(f.frame().setStatusText(),
                 u"Изображений в итоговом наборе:  0    (фильтр УСТАНОВЛЕН)"_s);
    }

    // The steps build on one another: the sort mode switched on in the second part stays on to the
    // end and is what the later checks of the document's rule rest on.
    void activeViewHasTheFirstWord()
    {
        RoutingFixture f;
        QVERIFY(f.startWithCountingPanes());
        CLumarexDoc& doc = *f.app->documents().first();
        CountingPane* left = f.pane(0, 0);
        CountingPane* right = f.pane(0, 1);

        // The view takes the command: the document never sees it.
        left->handled = cmd::ManualSortOn;
        f.frame().routeCommand(cmd::ManualSortOn);
        QCOMPARE(left->commands, QList<int>{cmd::ManualSortOn});
        QVERIFY(!doc.isManualSortMode());
        QVERIFY(right->commands.isEmpty());

        // Not taken: the document handles it.
        left->handled = -1;
        f.frame().routeCommand(cmd::ManualSortOn);
        QVERIFY(doc.isManualSortMode());

        // F6 makes the final pane the active view; commands go there next.
        f.frame().routeCommand(cmd::NextPane);
        right->handled = cmd::ManualSortOff;
        f.frame().routeCommand(cmd::ManualSortOff);
        QCOMPARE(right->commands, QList<int>{cmd::ManualSortOff});
        // Had the document seen the command too, the mode would be off now.
        QVERIFY(doc.isManualSortMode());
        QVERIFY(left->commands == QList<int>{cmd::ManualSortOn});

        // The layer that takes a command rules on its state, over the document's rule.
        right->handled = cmd::ManualSortOn;
        right->ruled = cmd::ManualSortOn;
        // The document would disable this command, because manual sorting is already on. The
        // pane's yes must win over that.
        right->ruling = true;
        // Changing the pane's fields tells the frame nothing, so the actions are brought up to
        // date by hand before they are read.
        f.frame().updateCommandStates();
        QVERIFY(f.frame().action(cmd::ManualSortOn)->isEnabled());
        right->ruling = false;
        f.frame().updateCommandStates();
        QVERIFY(!f.frame().action(cmd::ManualSortOn)->isEnabled());
        // A disabled command does not run, whatever asks for it.
        f.frame().routeCommand(cmd::ManualSortOn);
        QCOMPARE(right->commands, QList<int>{cmd::ManualSortOff});
        right->handled = -1;
        // With the pane declining again, the answer falls back to the document, which is still in
        // manual sort mode.
        f.frame().updateCommandStates();
        QVERIFY(!f.frame().action(cmd::ManualSortOn)->isEnabled()); // the document's rule
    }

    void paneRequestsAreRoutedFromThatPane()
    {
        RoutingFixture f;
        QVERIFY(f.startWithCountingPanes());
        CountingPane* right = f.pane(0, 1);
        right->handled = cmd::EditSelected;
        // Enter in the final pane asks for its edit dialog: the request comes back to it.
        Q_EMIT right->commandRequested(cmd::EditSelected);
        // The left pane was active at the start, so the request has to activate its sender before
        // routing; otherwise the left pane would be asked and would decline.
        QCOMPARE(f.app->framesOf(*f.app->documents().first()).first()->activeView(), right);
        QCOMPARE(right->commands, QList<int>{cmd::EditSelected});
        QVERIFY(f.services.shown.isEmpty());
    }

    void unknownDialogIsReportedNotSkipped()
    {
        // A request whose name matches no dialog. The user must get one message with an OK button,
        // and the caller false, as if the dialog had not been accepted.
        struct LaterRequest : DialogRequest
        {
            QString dialogName() const override { return u"CNoSuchDialog"_s; }
        };
        RoutingFixture f;
        QVERIFY(f.startWithCountingPanes());
        LaterRequest request;
        QVERIFY(!f.app->documents().first()->ui().runDialog(request));
        QCOMPARE(f.services.shown.size(), 1);
        QCOMPARE(f.services.shown[0].buttons, Buttons::Ok);
    }

    // The program's message boxes: caption, buttons and the answer of the button pressed.
    void messageBoxes_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("expectedButtons");
        QTest::addColumn<int>("press"); // a QMessageBox::StandardButton, or 0 for Escape
        QTest::addColumn<int>("answer");
        using B = QMessageBox;
        QTest::newRow("notice") << int(Buttons::Ok) << int(B::Ok) << int(B::Ok) << int(Answer::Ok);
        QTest::newRow("yes/no: no")
            << int(Buttons::YesNo) << int(B::Yes | B::No) << int(B::No) << int(Answer::No);
        // QMessageBox picks the No button for Escape when there is no Cancel. Once Cancel is
        // present, Escape belongs to it, as the last but one row shows.
        QTest::newRow("yes/no: Escape means no")
            << int(Buttons::YesNo) << int(B::Yes | B::No) << 0 << int(Answer::No);
        QTest::newRow("yes/no/cancel: yes")
            << int(Buttons::YesNoCancel) << int(B::Yes | B::No | B::Cancel) << int(B::Yes)
            << int(Answer::Yes);
        QTest::newRow("yes/no/cancel: Escape cancels")
            << int(Buttons::YesNoCancel) << int(B::Yes | B::No | B::Cancel) << 0
            << int(Answer::Cancel);
        QTest::newRow("ok/cancel: cancel") << int(Buttons::OkCancel) << int(B::Ok | B::Cancel)
                                           << int(B::Cancel) << int(Answer::Cancel);
    }
    void messageBoxes()
    {
        QFETCH(int, buttons);
        QFETCH(int, expectedButtons);
        QFETCH(int, press);
        QFETCH(int, answer);
        ShellServices services;
        QString caption;
        int shownButtons = 0;
        // showMessage blocks until the box is closed, so the press is queued first and runs in the
        // box's event loop. Caption and buttons are read before the press, while the box still
        // exists.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            caption = box->windowTitle();
            shownButtons = int(box->standardButtons());
            if (press == 0)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->button(QMessageBox::StandardButton(press))->click();
        });
        const Answer got =
            services.showMessage(nullptr, u"Вопрос?"_s, Buttons(buttons), MessageIcon::Question);
        QCOMPARE(caption, u"Lumarex"_s);
        QCOMPARE(shownButtons, expectedButtons);
        QCOMPARE(int(got), answer);
    }

    // A terminating signal ends the event loop, so the exit steps (history, recent files) run.
    void terminationEndsTheEventLoop()
    {
        // Must be alive before the signal is raised: without a handler SIGTERM ends the whole test
        // process.
        const TerminationSignals signals;
        QTimer::singleShot(0, [] { std::raise(SIGTERM); });
        // A fallback for a signal that does not end the loop: after five seconds the result is 1
        // and the test fails where it would otherwise hang.
        QTimer::singleShot(5000, [] { QCoreApplication::exit(1); });
        QCOMPARE(QCoreApplication::exec(), 0);
    }

    // One title rule after every way a set gets its name: the MDI area's own " - [name]" for a
    // maximised window never stays.
    void titleNamesTheActiveSetOnce()
    {
        AppFixture f;
        QVERIFY(f.start());
        f.frame().show();
        QCOMPARE(f.frame().windowTitle(), u"Galvero - Lumarex1"_s);
        // The name is handed out in place of a file dialog, so the command runs to its end
        // unattended.
        f.services.saveNames = {f.path(u"test1.lmx"_s)};
        f.frame().routeCommand(cmd::SaveAs);
        QCOMPARE(f.frame().windowTitle(), u"Galvero - test1.lmx"_s);
        f.frame().routeCommand(cmd::New);
        // The number goes on to 2 although the first set now has a file name.
        QCOMPARE(f.frame().windowTitle(), u"Galvero - Lumarex2"_s);
        f.services.openNames = {f.path(u"test1.lmx"_s)};
        f.frame().routeCommand(cmd::Open);
        QCOMPARE(f.frame().windowTitle(), u"Galvero - test1.lmx"_s);
    }

    void closingTheLastSetRestoresTheTitle()
    {
        RoutingFixture f;
        QVERIFY(f.startWithCountingPanes());
        QCOMPARE(f.frame().windowTitle(), u"Galvero - Lumarex1"_s);
        f.frame().routeCommand(cmd::Close);
        // The window goes away in later events, so title and status text are polled. With no set
        // left, both lose what belonged to it.
        QTRY_COMPARE(f.frame().windowTitle(), u"Galvero"_s);
        QTRY_VERIFY(f.frame().setStatusText().isEmpty());
    }
};

QTEST_MAIN(TestRouting)
#include "tst_app_routing.moc"
