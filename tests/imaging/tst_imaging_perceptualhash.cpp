#include "imaging/CloseHashes.h"
#include "imaging/PerceptualHash.h"
#include "support/SyntheticPhoto.h"

#include <QBuffer>
#include <QPainter>
#include <QRandomGenerator>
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

    // The close pairs found through shared slices are those of a comparison of every pair:
    // random hashes, and planted ones around the threshold, where a pair at the threshold
    // shares only one slice.
    void closeHashesAreEveryClosePair()
    {
        QRandomGenerator random(7);
        std::vector<std::uint64_t> hashes;
        for (int i = 0; i < 3000; ++i)
            hashes.push_back(random.generate64());
        for (int bits = 0; bits <= kNearDuplicateDistance + 2; ++bits)
            for (int copy = 0; copy < 20; ++copy) {
                const std::uint64_t of = hashes[size_t(random.bounded(3000))];
                std::uint64_t flipped = of;
                for (int n = 0; n < bits;) {
                    const std::uint64_t bit = std::uint64_t(1) << random.bounded(64);
                    if ((flipped ^ of) & bit)
                        continue;
                    flipped ^= bit;
                    ++n;
                }
                hashes.push_back(flipped);
            }
        // One bit flipped in each slice but one: the pair agrees in a single slice only.
        hashes.push_back(0);
        std::uint64_t spread = 0;
        for (int s = 0; s < kNearDuplicateDistance; ++s)
            spread |= std::uint64_t(1) << (s * 64 / (kNearDuplicateDistance + 1));
        hashes.push_back(spread);
        hashes.push_back(hashes[5]); // equal hashes

        const auto close = closeHashes(hashes, kNearDuplicateDistance);
        QCOMPARE(close.size(), hashes.size());
        qsizetype pairs = 0;
        for (size_t a = 0; a < hashes.size(); ++a) {
            std::vector<qsizetype> expected;
            for (size_t b = a + 1; b < hashes.size(); ++b)
                if (hashDistance(hashes[a], hashes[b]) <= kNearDuplicateDistance)
                    expected.push_back(qsizetype(b));
            QCOMPARE(close[a], expected);
            pairs += qsizetype(expected.size());
        }
        QVERIFY2(pairs > 9 * 20, qPrintable(QString::number(pairs)));
        QVERIFY(closeHashes({}, kNearDuplicateDistance).empty());
    }
};

QTEST_GUILESS_MAIN(TestPerceptualHash)
#include "tst_imaging_perceptualhash.moc"
