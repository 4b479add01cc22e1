// The gallery's JPEG encoder: what it writes decodes to the picture given, in its colours and
// channel order, from any pixel layout, at every quality the options allow.
#include "imaging/JpegEncoder.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Four flat blocks of distinct channels, so that a swap of red and blue cannot pass.
QImage blocks(QImage::Format format)
{
    QImage picture(96, 64, QImage::Format_ARGB32);
    QPainter painter(&picture);
    painter.fillRect(0, 0, 48, 32, QColor(220, 30, 30));
    painter.fillRect(48, 0, 48, 32, QColor(30, 200, 40));
    painter.fillRect(0, 32, 48, 32, QColor(20, 40, 210));
    painter.fillRect(48, 32, 48, 32, QColor(240, 230, 60));
    painter.end();
    return picture.convertToFormat(format);
}

int largestDifference(const QImage& a, const QImage& b)
{
    int worst = 0;
    // Block centres: the edges between blocks blur with 4:2:0 chroma.
    for (const QPoint p : {QPoint(24, 16), QPoint(72, 16), QPoint(24, 48), QPoint(72, 48)}) {
        const QColor x = a.pixelColor(p), y = b.pixelColor(p);
        worst = std::max({worst, std::abs(x.red() - y.red()), std::abs(x.green() - y.green()),
                          std::abs(x.blue() - y.blue())});
    }
    return worst;
}

} // namespace

class TestJpegEncoder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decodesToThePicture_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("quality");
        QTest::newRow("RGB32, fast transform") << int(QImage::Format_RGB32) << 85;
        QTest::newRow("RGB32, exact transform") << int(QImage::Format_RGB32) << 95;
        QTest::newRow("ARGB32") << int(QImage::Format_ARGB32) << 85;
        QTest::newRow("RGB888, converted") << int(QImage::Format_RGB888) << 85;
        QTest::newRow("grey") << int(QImage::Format_Grayscale8) << 85;
        QTest::newRow("quality out of range") << int(QImage::Format_RGB32) << 400;
    }

    void decodesToThePicture()
    {
        QFETCH(int, format);
        QFETCH(int, quality);
        const QImage picture = blocks(QImage::Format(format));
        QByteArray bytes = lmx::encodeJpeg(picture, quality);
        QVERIFY(bytes.startsWith("\xFF\xD8"));
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer, "jpeg");
        const QImage decoded = reader.read();
        QVERIFY2(!decoded.isNull(), qPrintable(reader.errorString()));
        QCOMPARE(decoded.size(), picture.size());
        QCOMPARE_LE(largestDifference(decoded, picture.convertToFormat(QImage::Format_RGB32)), 8);
    }

    void nothingForNoPicture() { QVERIFY(lmx::encodeJpeg(QImage(), 85).isEmpty()); }
};

QTEST_GUILESS_MAIN(TestJpegEncoder)
#include "tst_imaging_jpegencoder.moc"
