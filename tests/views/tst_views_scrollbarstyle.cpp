// A tall scroll bar drawn in bands looks as the style draws it whole, in every position.
#include "views/StripedScrollBarStyle.h"

#include "support/WindowsLeft.h"

#include <QApplication>
#include <QScrollBar>
#include <QStyleFactory>
#include <QtTest>

#include <memory>

using namespace lmx;
using namespace Qt::StringLiterals;

class TestScrollBarStyle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { lmx::test::verifyNoWindowsLeft(); }

    void bandsDrawWhatTheStyleDrawsWhole_data()
    {
        QTest::addColumn<QString>("style");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("enabled");
        for (const QString& style : {u"Fusion"_s, u"Windows"_s}) {
            const QByteArray name = style.toUtf8();
            QTest::addRow("%s tall, top", name.constData())
                << style << int(Qt::Vertical) << QSize(16, 1000) << 0 << true;
            QTest::addRow("%s tall, middle", name.constData())
                << style << int(Qt::Vertical) << QSize(16, 1000) << 4321 << true;
            QTest::addRow("%s tall, bottom", name.constData())
                << style << int(Qt::Vertical) << QSize(16, 1000) << 10000 << true;
            QTest::addRow("%s odd height, disabled", name.constData())
                << style << int(Qt::Vertical) << QSize(17, 333) << 77 << false;
            QTest::addRow("%s shorter than a band", name.constData())
                << style << int(Qt::Vertical) << QSize(16, 50) << 5000 << true;
            QTest::addRow("%s horizontal", name.constData())
                << style << int(Qt::Horizontal) << QSize(900, 16) << 2500 << true;
        }
    }

    void bandsDrawWhatTheStyleDrawsWhole()
    {
        QFETCH(QString, style);
        QFETCH(int, orientation);
        QFETCH(QSize, size);
        QFETCH(int, value);
        QFETCH(bool, enabled);
        const std::unique_ptr<QStyle> whole(QStyleFactory::create(style));
        QVERIFY(whole);
        StripedScrollBarStyle banded(QStyleFactory::create(style));
        QWidget holder;
        auto* bar = new QScrollBar(Qt::Orientation(orientation), &holder);
        bar->setRange(0, 10000);
        bar->setPageStep(800);
        bar->setValue(value);
        bar->setEnabled(enabled);
        bar->resize(size);
        bar->setStyle(whole.get());
        const QImage expected = bar->grab().toImage();
        bar->setStyle(&banded);
        const QImage drawn = bar->grab().toImage();
        bar->setStyle(nullptr);
        QCOMPARE(drawn.size(), size);
        QCOMPARE(expected.size(), size);
        int differing = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                differing += drawn.pixel(x, y) != expected.pixel(x, y);
        // The Windows style's bevel lines, cut at a band's edge, end one pixel apart at the
        // slider's far corner.
        QVERIFY2(differing <= (style == u"Windows" ? 2 : 0),
                 qPrintable(u"%1 pixels differ"_s.arg(differing)));
    }
};

QTEST_MAIN(TestScrollBarStyle)
#include "tst_views_scrollbarstyle.moc"
