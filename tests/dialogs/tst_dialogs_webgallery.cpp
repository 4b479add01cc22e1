// The web gallery's dialog on real widgets: the request's values in the controls, the folder
// chooser, the range of the pictures' side and WebP only where it can be written.
#include "CaughtMessages.h"
#include "dialogs/CWebGallery.h"
#include "dialogs/ValueExchange.h"
#include "support/WindowsLeft.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>

using namespace lmx;
using namespace Qt::StringLiterals;

class TestWebGalleryDialog : public QObject
{
    Q_OBJECT

    QStringList m_messages;
    ValueExchange::MessageHandler m_previous;

    static GalleryRequest request(bool webp)
    {
        GalleryRequest r;
        r.folder = u"/home/u/album-gallery"_s;
        r.title = u"Лето"_s;
        r.longestSide = 1600;
        r.format = GalleryFormat::Webp;
        r.webpAvailable = webp;
        r.records = 12;
        return r;
    }

private Q_SLOTS:
    void init() { m_previous = lmx::test::catchMessages(m_messages); }
    void cleanup()
    {
        ValueExchange::setMessageHandler(m_previous);
        lmx::test::verifyNoWindowsLeft();
    }

    void valuesInAndOut()
    {
        CWebGallery dialog(request(true));
        QCOMPARE(dialog.folderBox()->text(), u"/home/u/album-gallery"_s);
        QCOMPARE(dialog.titleBox()->text(), u"Лето"_s);
        QCOMPARE(dialog.sideBox()->text(), u"1600"_s);
        QCOMPARE(dialog.formatBox()->currentText(), u"WebP"_s);

        dialog.chooseFolder = [](QWidget*, const QString& current) { return current + u"-2"_s; };
        for (QPushButton* b : dialog.findChildren<QPushButton*>())
            if (b->text() == u"Обзор...")
                b->click();
        dialog.titleBox()->setText(u"Море"_s);
        dialog.sideBox()->setText(u"640"_s);
        dialog.formatBox()->setCurrentIndex(0);
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        GalleryRequest out = request(true);
        dialog.store(out);
        QCOMPARE(out.folder, u"/home/u/album-gallery-2"_s);
        QCOMPARE(out.title, u"Море"_s);
        QCOMPARE(out.longestSide, 640);
        QCOMPARE(out.format, GalleryFormat::Jpeg);
        QVERIFY(m_messages.isEmpty());
    }

    void sideOutOfRangeIsRefused_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("too small") << u"639"_s << ValueExchange::rangeMessage(640, 8192);
        QTest::newRow("too large") << u"8193"_s << ValueExchange::rangeMessage(640, 8192);
        QTest::newRow("not a number") << u"big"_s << ValueExchange::integerMessage();
    }

    void sideOutOfRangeIsRefused()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        CWebGallery dialog(request(true));
        dialog.sideBox()->setText(typed);
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(m_messages, QStringList{message});
    }

    // Without Qt's WebP writer the choice is there but off, and JPEG is chosen.
    void webpOffWhereItCannotBeWritten()
    {
        CWebGallery dialog(request(false));
        QCOMPARE(dialog.formatBox()->currentText(), u"JPEG"_s);
        auto* model = qobject_cast<QStandardItemModel*>(dialog.formatBox()->model());
        QVERIFY(model);
        QVERIFY(!model->item(1)->isEnabled());
    }
};

QTEST_MAIN(TestWebGalleryDialog)
#include "tst_dialogs_webgallery.moc"
