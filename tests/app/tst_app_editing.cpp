#include "AppFixture.h"
#include "app/CChildFrame.h"
#include "document/CLumarexDoc.h"
#include "document/CommandIds.h"
#include "support/DocumentFixture.h"
#include "support/WindowsLeft.h"
#include "views/CPaneView.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>

using namespace lmx;
using namespace lmx::test;
using namespace Qt::StringLiterals;

// The editing and settings dialogs open in the program from their menu items, Enter and
// double click in the final pane.
class TestEditingCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { lmx::test::verifyNoWindowsLeft(); }
    void dialogsOpenFromTheProgram();
};

namespace {

struct SeenDialog
{
    QString className;
    QString title;
    bool paneModal = false;
};

// Closes the next modal dialog without OK and tells what it was.
class DialogCloser : public QObject
{
public:
    // The timer is a member, so polling ends with the closer at the latest.
    DialogCloser(CPaneView* pane) : m_pane(pane)
    {
        // Polling, unlike a single shot, also catches a dialog that becomes visible a little
        // later.
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            // Stopped before closing, so that a later dialog is neither closed nor written over
            // the first one's data.
            m_timer.stop();
            // Read while the dialog is still open: the pane's modal state ends with it.
            seen = {QString::fromLatin1(dialog->metaObject()->className()), dialog->windowTitle(),
                    m_pane->isModalOperation()};
            dialog->done(QDialog::Rejected); // also for the dialog whose reject does nothing
        });
        m_timer.start();
    }
    SeenDialog seen;

private:
    CPaneView* m_pane;
    QTimer m_timer;
};

} // namespace

void TestEditingCommands::dialogsOpenFromTheProgram()
{
    AppFixture f;
    QVERIFY(f.start());
    CLumarexDoc& doc = *f.app->documents().first();
    setUpFinalSet(doc, [&](FinalSetChange& change) {
        for (int i = 0; i < 2; ++i) {
            std::array<QString, kFieldCount> fields;
            fields[0] = u"r%1"_s.arg(i);
            change.set().appendFields(fields);
        }
    });
    CChildFrame* frame = f.app->framesOf(doc).first();
    auto* pane = static_cast<CPaneView*>(frame->finalPane());
    f.frame().show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.frame()));
    pane->OnUpdate();
    QTest::mouseClick(pane->viewport(), Qt::LeftButton, {}, QPoint(100, 60));
    QCOMPARE(frame->activeView(), frame->finalPane());

    struct Route
    {
        const char* name;
        std::function<void()> run;
        const char* dialog;
        const char* title;
        bool modal;
    };
    const QList<Route> routes = {
        {"Enter", [&] { QTest::keyClick(pane, Qt::Key_Return); }, "lmx::CEditSel",
         "Изменить выделенное", true},
        {"double click",
         [&] { QTest::mouseDClick(pane->viewport(), Qt::LeftButton, {}, QPoint(100, 60)); },
         "lmx::CEditSel", "Изменить выделенное", true},
        {"142", [&] { f.frame().routeCommand(cmd::EditSelected); }, "lmx::CEditSel",
         "Изменить выделенное", true},
        {"143", [&] { f.frame().routeCommand(cmd::EditAll); }, "lmx::CEditAll",
         "Изменить данные изображений", false},
        {"135", [&] { f.frame().routeCommand(cmd::ViewSettings); }, "lmx::CNastrView",
         "Настроить отображение", false},
        {"148", [&] { f.frame().routeCommand(cmd::FieldSettings); }, "lmx::CNastrFields",
         "Настроить поля данных", false},
        {"161", [&] { f.frame().routeCommand(cmd::AdditionalSettings); }, "lmx::CNastrDop",
         "Дополнительные настройки", false},
    };
    for (const Route& route : routes) {
        DialogCloser closer(pane);
        route.run();
        QVERIFY2(closer.seen.className == QLatin1String(route.dialog),
                 qPrintable(u"%1: %2"_s.arg(QLatin1String(route.name), closer.seen.className)));
        QCOMPARE(closer.seen.title, QString::fromUtf8(route.title));
        QCOMPARE(closer.seen.paneModal, route.modal);
        QVERIFY(!pane->isModalOperation());
    }
    QVERIFY2(f.services.shown.isEmpty(), qPrintable(f.services.texts().join(u'|')));
    QVERIFY(!doc.IsModified());
}

QTEST_MAIN(TestEditingCommands)
#include "tst_app_editing.moc"
