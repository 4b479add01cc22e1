#include "document/Fields.h"
#include "imaging/PictureHashCache.h"
#include "imaging/SimilarPictures.h"
#include "setops/IdenticalFiles.h"
#include "support/RawFileNames.h"
#include "support/SyntheticPhoto.h"
#include "support/ToolRunner.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <sys/inotify.h>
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

void link(const QString& from, const QString& to)
{
    QVERIFY(::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0);
}

// The times each file of a folder is opened, by the name it is opened by. Closes are watched
// too: the system merges an event with an unread one just like it, so two opens in a row
// would count as one.
class OpenCounter
{
public:
    explicit OpenCounter(const QString& folder) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0 && ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(),
                                             IN_OPEN | IN_CLOSE_NOWRITE) < 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~OpenCounter()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool isValid() const { return m_fd >= 0; }
    // The opens since the last call.
    QHash<QString, int> opens()
    {
        QHash<QString, int> counted;
        alignas(inotify_event) char buffer[16384];
        for (ssize_t got; (got = ::read(m_fd, buffer, sizeof buffer)) > 0;)
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && (event->mask & IN_OPEN))
                    ++counted[QFile::decodeName(event->name)];
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        return counted;
    }

private:
    int m_fd;
};

} // namespace

class TestDuplicates : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Only equal bytes are one content: equal sizes with other bytes at the start, the middle
    // or the end are not; the oldest file comes first; what is no regular file is in no group,
    // a path given twice is one name, and hard links are one file of two names, a group even
    // when no other file has their bytes.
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
        const QList<DuplicateGroup> groups =
            findIdenticalFiles(given, [&](qsizetype d, qsizetype t) {
                if (t != given.size() || d < lastDone)
                    return false;
                lastDone = d;
                return true;
            });
        QCOMPARE(groups,
                 (QList<DuplicateGroup>{{{at(u"b.jpg"_s)}, {at(u"c.jpg"_s)}, {at(u"a.jpg"_s)}},
                                        {{at(u"small1.gif"_s)}, {at(u"small2.gif"_s)}},
                                        {{at(u"link3.gif"_s), at(u"small3.gif"_s)}},
                                        {{at(u"empty1.bmp"_s)}, {at(u"empty2.bmp"_s)}}}));
        QVERIFY(lastDone > 0 && lastDone <= given.size());
        // Cancelled: nothing.
        QVERIFY(findIdenticalFiles(given, [](qsizetype, qsizetype) { return false; }).isEmpty());
    }

    // More files of one size than are held open side by side, most of them one content and
    // some only sharing their first page with it: the groups are the same as for a few.
    void manyFilesOfOneSize()
    {
        QTemporaryDir dir;
        QByteArray common(9000, 'c');
        for (qsizetype i = 0; i < common.size(); ++i)
            common[i] = char(i * 7 % 253);
        QStringList given;
        QStringList same, twins;
        for (int i = 0; i < 40; ++i) {
            QByteArray bytes = common;
            if (i >= 34 && i < 38)
                bytes[5000 + i] = '!'; // past the first page, each its own
            else if (i >= 38)
                bytes[10] = '#'; // in the first page, both alike
            const QString path = dir.filePath(u"f%1.bin"_s.arg(i, 2, 10, QLatin1Char('0')));
            write(path, bytes);
            setAge(path, 100 - i);
            given.append(path);
            if (i < 34)
                same.append(path);
            else if (i >= 38)
                twins.append(path);
        }
        const auto files = [](const QStringList& paths) {
            DuplicateGroup group;
            for (const QString& p : paths)
                group.append(QStringList{p});
            return group;
        };
        QCOMPARE(findIdenticalFiles(given), (QList<DuplicateGroup>{files(same), files(twins)}));
    }

    // Each file is opened at most once whatever its names, and one alone in its size never;
    // near duplicates decode a file of two names as often as a file of one.
    void eachFileIsReadOnce()
    {
        QTemporaryDir dir;
        const auto at = [&](const QString& name) { return dir.filePath(name); };
        QVERIFY(test::syntheticPhoto(400, 300, 1).save(at(u"p.jpg"_s), "JPEG", 90));
        QVERIFY(test::syntheticPhoto(400, 300, 2).save(at(u"q.png"_s), "PNG"));
        QVERIFY(test::syntheticPhoto(300, 400, 3).save(at(u"r.jpg"_s), "JPEG", 80));
        const QByteArray p = bytesOf(at(u"p.jpg"_s));
        write(at(u"p-copy.jpg"_s), p);
        QByteArray other = p;
        other[other.size() - 3] = char(other[other.size() - 3] ^ 1); // in the last piece
        write(at(u"other.jpg"_s), other);
        link(at(u"p.jpg"_s), at(u"p-link.jpg"_s));
        link(at(u"r.jpg"_s), at(u"r-link.jpg"_s));
        setAge(at(u"p.jpg"_s), 3);
        const QStringList given =
            QDir(dir.path())
                .entryList(QDir::Files, QDir::Name)
                .replaceInStrings(QRegularExpression(u"^"_s), dir.path() + u'/');
        const QList<qint64> sizes{QFileInfo(at(u"q.png"_s)).size(),
                                  QFileInfo(at(u"r.jpg"_s)).size()};
        QVERIFY(!sizes.contains(p.size()) && sizes[0] != sizes[1]);

        OpenCounter counter(dir.path());
        QVERIFY(counter.isValid());
        QCOMPARE(
            findIdenticalFiles(given),
            (QList<DuplicateGroup>{{{at(u"p-link.jpg"_s), at(u"p.jpg"_s)}, {at(u"p-copy.jpg"_s)}},
                                   {{at(u"r-link.jpg"_s), at(u"r.jpg"_s)}}}));
        QHash<QString, int> opens = counter.opens();
        QCOMPARE(opens.value(u"p.jpg"_s) + opens.value(u"p-link.jpg"_s), 1);
        QCOMPARE(opens.value(u"p-copy.jpg"_s), 1);
        QCOMPARE(opens.value(u"other.jpg"_s), 1);
        for (const QString& alone : {u"q.png"_s, u"r.jpg"_s, u"r-link.jpg"_s})
            QCOMPARE(opens.value(alone), 0);

        const QList<DuplicateGroup> near = findSimilarPictures(given);
        opens = counter.opens();
        const int once = opens.value(u"p-copy.jpg"_s); // one JPEG of one name
        QVERIFY(once > 0);
        QCOMPARE(opens.value(u"p.jpg"_s) + opens.value(u"p-link.jpg"_s), once);
        QCOMPARE(opens.value(u"r.jpg"_s) + opens.value(u"r-link.jpg"_s), once);
        QCOMPARE(near.size(), 2);
        QCOMPARE(near[0].size(), 3); // p, its copy and the other bytes of the same picture
        QVERIFY(near[0].contains(QStringList{at(u"p-link.jpg"_s), at(u"p.jpg"_s)}));
        QCOMPARE(near[1], (DuplicateGroup{{at(u"r-link.jpg"_s), at(u"r.jpg"_s)}}));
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

    // Names that are not UTF-8 are read by their bytes, small and large files alike, and the
    // tool prints them so.
    void namesNotInUtf8AreCompared()
    {
        RawNameFolder dir;
        const QByteArray big(200 * 1024, 'y');
        const QStringList given{writeRawNamedPath(dir.path(), kCp1251Holiday, big),
                                writeRawNamedPath(dir.path(), kUndecodable, big),
                                writeRawNamedPath(dir.path(), "\xce\xf2.gif", "GIF89a"),
                                writeRawNamedPath(dir.path(), "\xf2\xce.gif", "GIF89a")};
        QVERIFY(!given.contains(QString()));
        QList<QStringList> groups;
        for (const DuplicateGroup& group : findIdenticalFiles(given)) {
            QStringList names;
            for (const QStringList& file : group)
                names += file;
            names.sort();
            groups.append(names);
        }
        std::sort(groups.begin(), groups.end());
        QStringList large{given.at(0), given.at(1)}, small{given.at(2), given.at(3)};
        large.sort();
        small.sort();
        QList<QStringList> expected{large, small};
        std::sort(expected.begin(), expected.end());
        QCOMPARE(groups, expected);

        // The tool prints such names by their bytes, as a script finds the files.
        const ToolRun run = runTool({u"duplicates"_s, dir.path()});
        QCOMPARE(run.exitCode, 0);
        const QByteArray folder = QFile::encodeName(dir.path()) + '/';
        for (const QByteArray& name : {kCp1251Holiday, kUndecodable})
            QVERIFY2(run.out.split('\n').contains(folder + name), run.out.constData());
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

    // Hard links are listed, each name once, and stderr says they are one file; a path of
    // several records of a set is listed once, as a group of its own, and said to be so.
    void toolTellsTheSameFile()
    {
        QTemporaryDir dir;
        const auto at = [&](const QString& name) { return dir.filePath(name); };
        QVERIFY(test::syntheticPhoto(400, 300, 5).save(at(u"a.jpg"_s), "JPEG", 90));
        QVERIFY(test::syntheticPhoto(400, 300, 6).save(at(u"c.jpg"_s), "JPEG", 90));
        write(at(u"b.jpg"_s), bytesOf(at(u"a.jpg"_s)));
        link(at(u"a.jpg"_s), at(u"a2.jpg"_s));
        setAge(at(u"a.jpg"_s), 9);

        for (const bool near : {false, true}) {
            QStringList args{u"duplicates"_s, dir.path()};
            if (near)
                args.append(u"--near"_s);
            const ToolRun run = runTool(args);
            QCOMPARE(run.exitCode, 0);
            QCOMPARE(QString::fromUtf8(run.out),
                     at(u"a.jpg"_s) + u'\n' + at(u"a2.jpg"_s) + u'\n' + at(u"b.jpg"_s) + u'\n');
            QVERIFY2(run.err.contains(u"%1: the same file as %2 (hard links)"_s
                                          .arg(at(u"a2.jpg"_s), at(u"a.jpg"_s))
                                          .toUtf8()),
                     run.err.constData());
            QVERIFY2(!run.err.contains(at(u"b.jpg"_s).toUtf8()), run.err.constData());
        }

        QJsonArray records;
        for (const QString& file : {u"c.jpg"_s, u"b.jpg"_s, u"c.jpg"_s}) {
            QJsonArray record{file};
            for (int i = 1; i < kFieldCount; ++i)
                record.append(i == FieldImageFile ? at(file) : QString());
            records.append(record);
        }
        write(at(u"set.json"_s), QJsonDocument(QJsonObject{{u"records"_s, records}}).toJson());
        QCOMPARE(runTool({u"make"_s, at(u"set.json"_s), at(u"set.lmx"_s)}).exitCode, 0);
        const ToolRun set = runTool({u"duplicates"_s, at(u"set.lmx"_s)});
        QCOMPARE(set.exitCode, 0);
        QCOMPARE(QString::fromUtf8(set.out), at(u"c.jpg"_s) + u'\n');
        QVERIFY2(set.err.contains(
                     u"%1: the file of 2 records of the set"_s.arg(at(u"c.jpg"_s)).toUtf8()),
                 set.err.constData());
    }
};

QTEST_GUILESS_MAIN(TestDuplicates)
#include "tst_imaging_duplicates.moc"
