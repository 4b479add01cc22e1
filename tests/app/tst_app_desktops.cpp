// The main window as each desktop shows it: a set opened with a folder beside it, its title,
// icon, bars and panes. Under X11, Wayland and the offscreen platform the layout must be the
// same; scripts/test.d/70-desktops.sh runs this test on each (and at scale 2) and compares the
// layouts it writes to LUMAREX_LAYOUT_FILE. LUMAREX_SCREENSHOTS names a directory for a
// picture of the window.
#include "AppFixture.h"

#include "app/CChildFrame.h"
#include "app/DirectoryBar.h"
#include "document/CLumarexDoc.h"
#include "support/AccessibleTree.h"
#include "support/DocumentFixture.h"
#include "support/TestProgram.h"
#include "support/WindowsLeft.h"
#include "views/CLumarexView.h"
#include "views/CPredvView.h"

#include <QAccessible>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenuBar>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

using namespace lmx;
using namespace Qt::StringLiterals;
using lmx::test::AppFixture;

namespace {

const QStringList kPictures = {u"jpeg_rgb_640x480.jpg"_s, u"png_rgb24.png"_s, u"bmp_24bit.bmp"_s,
                               u"gif_static.gif"_s};

QString pictureFolder(const AppFixture& f)
{
    const QString dir = f.path(u"Фото"_s);
    QDir().mkpath(dir);
    for (const QString& name : kPictures)
        QFile::copy(lmx::test::fixturePath(u"images/"_s + name), dir + u'/' + name);
    return dir;
}

QString placeOf(const QString& name, const QWidget* widget, const QWidget& window)
{
    const QRect r(widget->mapTo(&window, QPoint(0, 0)), widget->size());
    return u"%1 %2 %3 %4 %5"_s.arg(name).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Whether every visible record of the left pane has its picture decoded: the line of pixels
// and depth ("640x480x24b", "-" for a picture that failed) is there.
bool thumbnailsShown(CPaneView& pane)
{
    static const QRegularExpression pixels(u"; (\\d+x\\d+x\\d+b|-);"_s);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&pane);
    for (int i = 0; i < list->childCount(); ++i) {
        QAccessibleInterface* row = list->child(i);
        if (row->role() == QAccessible::ListItem &&
            !pixels.match(row->text(QAccessible::Name)).hasMatch())
            return false;
    }
    return true;
}

} // namespace

class TestDesktops : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { lmx::test::verifyNoWindowsLeft(); }

    void setWithItsFolder()
    {
        AppFixture f;
        const QString folder = pictureFolder(f);
        const QString file = f.path(u"Поездка.lmx"_s);
        {
            // The set, written by an earlier run of the program.
            AppFixture writer;
            QVERIFY(writer.start({folder}));
            CChildFrame* child = writer.frame().activeChildFrame();
            child->findChild<CPredvView*>()->OnAddAll();
            CLumarexDoc& doc = child->document();
            QTRY_COMPARE(doc.finalSet().recordCount(), kPictures.size());
            test::setFinalField(doc, 1, 0, u"Залив"_s);
            QVERIFY(doc.OnSaveDocument(file));
        }
        QVERIFY(f.start({file}));
        CMainFrame& frame = f.frame();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        // The same size everywhere, whatever the compositor made of the maximised start. A
        // Wayland compositor holds a maximised window to its size until it configures the
        // window anew: resized as a new window, it takes the size the program gives it.
        frame.hide();
        frame.setWindowState(Qt::WindowNoState);
        frame.resize(1000, 700);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QTRY_COMPARE(frame.size(), QSize(1000, 700));
        QCOMPARE(frame.windowTitle(), u"Galvero - Поездка.lmx"_s);
        QVERIFY(!frame.windowIcon().isNull());

        DirectoryBar* bar = frame.directoryBar();
        bar->combo()->lineEdit()->setText(folder);
        QTest::keyClick(bar->combo(), Qt::Key_Return);
        CChildFrame* child = frame.activeChildFrame();
        QVERIFY(child);
        auto* left = child->findChild<CPredvView*>();
        auto* right = child->findChild<CLumarexView*>();
        QTRY_COMPARE(left->recordCount(), kPictures.size());
        QCOMPARE(right->recordCount(), kPictures.size());
        QTRY_COMPARE(frame.mdiArea()->width(), frame.width());

        // Side by side, the left pane first, both as tall as the set's window lets them.
        const QRect l(left->mapTo(&frame, QPoint()), left->size());
        const QRect r(right->mapTo(&frame, QPoint()), right->size());
        QVERIFY2(l.right() < r.left() && l.top() == r.top() && l.height() == r.height(),
                 qPrintable(u"left %1,%2 %3x%4, right %5,%6 %7x%8"_s.arg(l.x())
                                .arg(l.y())
                                .arg(l.width())
                                .arg(l.height())
                                .arg(r.x())
                                .arg(r.y())
                                .arg(r.width())
                                .arg(r.height())));
        QVERIFY(frame.menuBar()->geometry().bottom() <
                frame.toolBar()->mapTo(&frame, QPoint()).y() + frame.toolBar()->height());
        QVERIFY(frame.statusBar()->mapTo(&frame, QPoint()).y() > l.bottom());

        // What a screen reader is told of the window, the panes' records among it.
        const QStringList problems = lmx::test::accessibilityProblems(frame);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u"\n"_s)));
        QTRY_VERIFY(thumbnailsShown(*left));

        QStringList layout{u"platform %1"_s.arg(QGuiApplication::platformName()),
                           u"scale %1"_s.arg(frame.devicePixelRatioF())};
        for (const auto& [name, widget] :
             {std::pair<QString, QWidget*>{u"menus"_s, frame.menuBar()},
              {u"toolbar"_s, frame.toolBar()},
              {u"directory-bar"_s, frame.directoryToolBar()},
              {u"sets"_s, frame.mdiArea()},
              {u"left-pane"_s, left},
              {u"right-pane"_s, right},
              {u"status-bar"_s, frame.statusBar()}})
            layout.append(placeOf(name, widget, frame));
        if (const QString out = qEnvironmentVariable("LUMAREX_LAYOUT_FILE"); !out.isEmpty()) {
            QFile dump(out);
            QVERIFY(dump.open(QIODevice::WriteOnly | QIODevice::Truncate));
            dump.write((layout.join(u'\n') + u'\n').toUtf8());
        }
        if (const QString dir = qEnvironmentVariable("LUMAREX_SCREENSHOTS"); !dir.isEmpty()) {
            // A widget's own picture: Wayland lets no client read the screen.
            const QString name =
                u"main-window-%1-scale%2.png"_s.arg(QGuiApplication::platformName())
                    .arg(qRound(frame.devicePixelRatioF()));
            QVERIFY(frame.grab().save(QDir(dir).filePath(name)));
        }
    }
};

QTEST_MAIN(TestDesktops)
#include "tst_app_desktops.moc"
