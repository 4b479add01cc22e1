#include "imaging/PictureHashCache.h"
#include "setops/IdenticalFiles.h"
#include "support/RawFileNames.h"
#include "support/SyntheticPhoto.h"
#include "support/ToolRunner.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace lmx;
using namespace lmx::test;
using lmx::test::runTool;
using lmx::test::ToolRun;

namespace {

void setAge(const QString& path, int daysAgo)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime(QDate(2024, 1, 1), QTime(12, 0)).addDays(-daysAgo),
                             QFileDevice::FileModificationTime));
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class TestDuplicates : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Only equal bytes are one content: equal sizes with other bytes at the start, the middle
    // or the end are not; the oldest file comes first; what is no regular file, or is given
    // twice or by a hard link, is in no group.
    void identicalFilesAreEqualBytes()
    {
        QTemporaryDir dir;
        const auto at = [&](const QString& name) { return dir.filePath(name); };
        QByteArray big(300 * 1024, 'x');
        for (qsizetype i = 0; i < big.size(); ++i)
            big[i] = char(i * 31 % 251);
        QByteArray middle = big, tail = big, head = big;
        middle[150 * 1024] = '!'; // outside both edges: only the whole hash tells it apart
        tail[big.size() - 1] = '!';
        head[0] = '!';
        write(at(u"a.jpg"_s), big);
        write(at(u"b.jpg"_s), big);
        write(at(u"c.jpg"_s), big);
        write(at(u"middle.jpg"_s), middle);
        write(at(u"tail.jpg"_s), tail);
        write(at(u"head.jpg"_s), head);
        write(at(u"small1.gif"_s), "GIF89a-same");
        write(at(u"small2.gif"_s), "GIF89a-same");
        write(at(u"small3.gif"_s), "GIF89a-diff");
        write(at(u"empty1.bmp"_s), {});
        write(at(u"empty2.bmp"_s), {});
        setAge(at(u"a.jpg"_s), 1);
        setAge(at(u"b.jpg"_s), 30);
        setAge(at(u"c.jpg"_s), 5);
        QVERIFY(::mkfifo(QFile::encodeName(at(u"fifo.jpg"_s)).constData(), 0600) == 0);
        QVERIFY(::link(QFile::encodeName(at(u"small3.gif"_s)).constData(),
                       QFile::encodeName(at(u"link3.gif"_s)).constData()) == 0);
        const QStringList given{at(u"a.jpg"_s),      at(u"small1.gif"_s), at(u"fifo.jpg"_s),
                                at(u"b.jpg"_s),      at(u"middle.jpg"_s), at(u"tail.jpg"_s),
                                at(u"head.jpg"_s),   at(u"c.jpg"_s),      at(u"small2.gif"_s),
                                at(u"small3.gif"_s), at(u"empty1.bmp"_s), at(u"empty2.bmp"_s),
                                at(u"a.jpg"_s),      at(u"gone.jpg"_s),   at(u"link3.gif"_s)};
        qsizetype lastDone = 0;
        const QList<QStringList> groups = findIdenticalFiles(given, [&](qsizetype d, qsizetype t) {
            if (t != given.size() || d < lastDone)
                return false;
            lastDone = d;
            return true;
        });
        QCOMPARE(groups, (QList<QStringList>{{at(u"b.jpg"_s), at(u"c.jpg"_s), at(u"a.jpg"_s)},
                                             {at(u"small1.gif"_s), at(u"small2.gif"_s)},
                                             {at(u"empty1.bmp"_s), at(u"empty2.bmp"_s)}}));
        QVERIFY(lastDone > 0 && lastDone <= given.size());
        // Cancelled: nothing.
        QVERIFY(findIdenticalFiles(given, [](qsizetype, qsizetype) { return false; }).isEmpty());
    }

    // A picture unchanged since it was looked at is not decoded again: its likeness comes from
    // the cache while its size and time hold; a changed or unreadable entry is made anew, and
    // a damaged cache file is taken for an empty one.
    void likenessCacheKeepsWhatHolds()
    {
        QTemporaryDir dir;
        const QString picture = dir.filePath(u"a.jpg"_s);
        QVERIFY(test::syntheticPhoto(400, 300, 3).save(picture, "JPEG", 90));
        const QString cacheFile = dir.filePath(u"cache/likeness.bin"_s);
        std::uint64_t real = 0;
        {
            PictureHashCache cache(cacheFile);
            const auto s = cache.signatureOf(picture);
            QVERIFY(s);
            real = s->hash;
            QCOMPARE(s->size, QSize(400, 300));
            QVERIFY(!cache.signatureOf(dir.filePath(u"none.jpg"_s)));
            QVERIFY(cache.save());
        }
        // A planted likeness for the same size and time stands for the picture.
        QByteArray bytes = bytesOf(cacheFile);
        const qsizetype at = bytes.indexOf(picture.toUtf8()) + picture.toUtf8().size() + 16;
        qToLittleEndian<quint64>(~real, bytes.data() + at);
        write(cacheFile, bytes);
        QCOMPARE(PictureHashCache(cacheFile).signatureOf(picture)->hash, ~real);
        setAge(picture, 3);
        QCOMPARE(PictureHashCache(cacheFile).signatureOf(picture)->hash, real);
        // Damaged: cut inside an entry, or claiming more entries than it holds.
        write(cacheFile, bytes.left(bytes.size() - 5));
        QCOMPARE(PictureHashCache(cacheFile).size(), 0);
        QByteArray claims = bytes;
        qToLittleEndian<quint32>(1000000, claims.data() + 8);
        write(cacheFile, claims);
        QCOMPARE(PictureHashCache(cacheFile).size(), 0);
    }

    // Names that are not UTF-8 are read by their bytes, small and large files alike.
    void namesNotInUtf8AreCompared()
    {
        RawNameFolder dir;
        const QByteArray big(200 * 1024, 'y');
        const QStringList given{writeRawNamedPath(dir.path(), kCp1251Holiday, big),
                                writeRawNamedPath(dir.path(), kUndecodable, big),
                                writeRawNamedPath(dir.path(), "\xce\xf2.gif", "GIF89a"),
                                writeRawNamedPath(dir.path(), "\xf2\xce.gif", "GIF89a")};
        QVERIFY(!given.contains(QString()));
        QList<QStringList> groups = findIdenticalFiles(given);
        for (QStringList& group : groups)
            group.sort();
        std::sort(groups.begin(), groups.end());
        QStringList large{given.at(0), given.at(1)}, small{given.at(2), given.at(3)};
        large.sort();
        small.sort();
        QList<QStringList> expected{large, small};
        std::sort(expected.begin(), expected.end());
        QCOMPARE(groups, expected);
    }

    // The tool: the pictures of a folder or of a set's records, groups apart by an empty line;
    // --near adds the resized and converted copies, the largest picture first.
    void toolListsTheGroups()
    {
        QTemporaryDir dir;
        const auto at = [&](const QString& name) { return dir.filePath(name); };
        const QImage photo = test::syntheticPhoto(1200, 900, 7);
        QVERIFY(photo.save(at(u"a.jpg"_s), "JPEG", 90));
        write(at(u"b.jpg"_s), bytesOf(at(u"a.jpg"_s)));
        setAge(at(u"a.jpg"_s), 1);
        setAge(at(u"b.jpg"_s), 9);
        QVERIFY(photo.save(at(u"c.png"_s), "PNG"));
        QVERIFY(photo.scaled(600, 450, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                    .save(at(u"d.jpg"_s), "JPEG", 60));
        QVERIFY(test::syntheticPhoto(1200, 900, 8).save(at(u"e.jpg"_s), "JPEG", 90));

        const ToolRun exact = runTool({u"duplicates"_s, dir.path()});
        QCOMPARE(exact.exitCode, 0);
        QCOMPARE(QString::fromUtf8(exact.out), at(u"b.jpg"_s) + u'\n' + at(u"a.jpg"_s) + u'\n');

        const ToolRun near = runTool({u"duplicates"_s, dir.path(), u"--near"_s});
        QCOMPARE(near.exitCode, 0);
        const QStringList lines = QString::fromUtf8(near.out).split(u'\n');
        // c.png is the largest file of the full-size three; the two JPEG files oldest first.
        QCOMPARE(lines, (QStringList{at(u"c.png"_s), at(u"b.jpg"_s), at(u"a.jpg"_s), at(u"d.jpg"_s),
                                     QString()}));

        // The second search takes the pictures' likeness from the cache beside the thumbnails.
        const QString cacheFile =
            qEnvironmentVariable("XDG_CACHE_HOME") + u"/thumbnails/lumarex-likeness.bin"_s;
        QCOMPARE(PictureHashCache(cacheFile).size(), 5);

        const ToolRun usage = runTool({u"duplicates"_s});
        QCOMPARE(usage.exitCode, 2);
    }
};

QTEST_GUILESS_MAIN(TestDuplicates)
#include "tst_imaging_duplicates.moc"
