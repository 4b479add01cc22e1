#include "imaging/PerceptualHash.h"
#include "support/SyntheticPhoto.h"

#include <QBuffer>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace lmx;

namespace {

QImage reencoded(const QImage& image, const char* format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return QImage::fromData(bytes, format);
}

// Two shots of one scene a moment apart: the camera moved a little, one thing changed.
QImage nextShot(const QImage& photo, int seed)
{
    const int dx = photo.width() / 12, dy = photo.height() / 14;
    QImage shot = photo.copy(dx, dy, photo.width() - dx, photo.height() - dy)
                      .scaled(photo.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&shot);
    painter.setBrush(QColor::fromHsv(seed * 40 % 360, 200, 200));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPoint(photo.width() / 3, photo.height() / 2), photo.width() / 6,
                        photo.height() / 5);
    return shot;
}

} // namespace

class TestPerceptualHash : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Resized, recompressed and converted copies of photographs lie within the threshold of
    // their original; other photographs, and a second shot of the same scene a moment later,
    // lie beyond it.
    void copiesAreNearAndOthersFar()
    {
        int worstCopy = 0;
        int closestOther = 64;
        for (quint32 seed = 1; seed <= 6; ++seed) {
            const QImage photo = test::syntheticPhoto(1600, 1200, seed);
            const std::uint64_t own = perceptualHash(photo);
            const QList<QImage> copies{
                reencoded(photo.scaled(800, 600, Qt::KeepAspectRatio, Qt::SmoothTransformation),
                          "jpg", 85),
                reencoded(photo.scaled(320, 240, Qt::KeepAspectRatio, Qt::SmoothTransformation),
                          "jpg", 85),
                reencoded(photo, "jpg", 25),
                reencoded(photo, "png", -1),
            };
            for (const QImage& copy : copies)
                worstCopy = std::max(worstCopy, hashDistance(own, perceptualHash(copy)));
            closestOther = std::min(closestOther,
                                    hashDistance(own, perceptualHash(nextShot(photo, int(seed)))));
            for (quint32 other = seed + 1; other <= 6; ++other)
                closestOther = std::min(
                    closestOther,
                    hashDistance(own, perceptualHash(test::syntheticPhoto(1600, 1200, other))));
        }
        // The threshold lies between the two, with room on either side.
        QVERIFY2(
            worstCopy + 2 <= kNearDuplicateDistance && kNearDuplicateDistance + 4 <= closestOther,
            qPrintable(u"copies at most %1 apart, other pictures at least %2"_s.arg(worstCopy).arg(
                closestOther)));
    }
};

QTEST_GUILESS_MAIN(TestPerceptualHash)
#include "tst_imaging_perceptualhash.moc"
