// The program's status bar while a folder's thumbnails are made ahead: the count of those
// there are, out of the folder's pictures, until the last one; then nothing.
#include "AppFixture.h"

#include "app/DirectoryBar.h"
#include "imaging/ThumbnailCache.h"
#include "support/WindowsLeft.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStatusBar>
#include <QtTest>

using namespace lmx;
using namespace lmx::test;
using namespace Qt::StringLiterals;

class TestAppThumbnails : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { verifyNoWindowsLeft(); }

    void statusCountsTheThumbnailsMadeAheadToTheEnd()
    {
        constexpr int kPictures = 40; // several screens of the preliminary pane
        AppFixture f;
        QVERIFY(f.start());
        const QString pics = f.path(u"pics"_s);
        QVERIFY(QDir().mkpath(pics));
        for (int i = 0; i < kPictures; ++i)
            QVERIFY(QFile::copy(fixturePath(u"images/bmp_24bit.bmp"_s),
                                u"%1/p%2.bmp"_s.arg(pics).arg(i, 2, 10, QChar(u'0'))));
        auto* label = f.frame().statusBar()->findChild<QLabel*>(u"thumbnailProgress"_s);
        QVERIFY(label);
        QVERIFY(label->isHidden());
        // What the status bar says at each step, read after the program has updated it.
        struct Step
        {
            bool shown;
            QString text;
            int done;
            int total;
        };
        QList<Step> steps;
        connect(&f.app->thumbnailCache(), &ThumbnailCache::prefetchProgress, this,
                [&](int done, int total) {
                    steps.append({!label->isHidden(), label->text(), done, total});
                });
        f.frame().show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.frame()));
        DirectoryBar* bar = f.frame().directoryBar();
        bar->combo()->lineEdit()->setText(pics);
        QTest::keyClick(bar->combo(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!steps.isEmpty() && steps.last().total == kPictures &&
                                     steps.last().done == kPictures,
                                 60000);
        const QRegularExpression shape(u"^Эскизы: (\\d+) из %1$"_s.arg(kPictures));
        int lastMade = 0;
        bool sawCount = false;
        for (const Step& step : steps) {
            if (step.total != kPictures)
                continue; // an earlier, empty list
            if (step.done < step.total) {
                QVERIFY2(step.shown, qPrintable(step.text));
                const QRegularExpressionMatch m = shape.match(step.text);
                QVERIFY2(m.hasMatch(), qPrintable(step.text));
                const int made = m.captured(1).toInt();
                QVERIFY(made >= lastMade && made <= kPictures);
                lastMade = made;
                sawCount = true;
            }
        }
        QVERIFY(sawCount);
        // Done: every picture has its thumbnail, and the count is gone.
        QCOMPARE(steps.last().text, u"Эскизы: %1 из %1"_s.arg(kPictures));
        QVERIFY(!steps.last().shown);
        QVERIFY(label->isHidden());
        f.frame().hide();
    }
};

QTEST_MAIN(TestAppThumbnails)
#include "tst_app_thumbnails.moc"
