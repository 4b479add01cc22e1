// Reading the pictures' metadata with Exiv2: the tags of small real files (made as
// tests/imaging/metadata/make-fixtures.sh says) and files that must not hurt the reader.
#include "imaging/PictureMetadataReader.h"
#include "support/TestProgram.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <unistd.h>

#include <sys/stat.h>

using namespace lmx;
using namespace Qt::StringLiterals;

namespace {

QString metadataFixture(const QString& name)
{
    return QStringLiteral(LUMAREX_SOURCE_DIR "/tests/imaging/metadata/") + name;
}

// Gives one text for each source in the order of metadataSources(). A missing tag leaves an empty
// string in its place, so the positions stay aligned with the expected lists.
QStringList allTexts(const PictureMetadata& m)
{
    QStringList texts;
    for (const MetadataSourceInfo& info : metadataSources())
        texts.append(metadataText(m, info.source));
    return texts;
}

} // namespace

class TestPictureMetadata : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each source as the dialog's list orders them.
    void readsTheTagsOfRealFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("texts");
        const QStringList camera{u"14.07.2023"_s,
                                 u"14.07.2023 18:05:09"_s,
                                 u"Canon EOS 5D Mark IV"_s,
                                 u"EF24-70mm f/2.8L II USM"_s,
                                 u"1/250 с, f/5.6, ISO 200"_s,
                                 u"55.7558, 37.6173"_s,
                                 u"Red Square"_s,
                                 QString()};
        QTest::newRow("EXIF of a camera") << u"camera.jpg"_s << camera;
        QTest::newRow("XMP and IPTC, south and west")
            << u"tagged.jpg"_s << QStringList{u"09.05.2021"_s,       u"09.05.2021 07:30:00"_s,
                                              u"SONY ILCE-7M3"_s,    QString(),
                                              u"2 с, f/5"_s,         u"-22.9519, -43.2105"_s,
                                              u"Закат над Волгой"_s, u"закат, река, Волга, лето"_s};
        QStringList positionOnly(8, QString());
        positionOnly[5] = u"-22.9519, -43.2105"_s;
        QTest::newRow("position in XMP only") << u"xmp-gps.jpg"_s << positionOnly;
        // The camera's file with another position added in XMP.
        QTest::newRow("EXIF's position before XMP's") << u"exif-and-xmp-gps.jpg"_s << camera;
        QTest::newRow("no metadata") << u"plain.jpg"_s << QStringList(8, QString());
    }
    void readsTheTagsOfRealFiles()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, texts);
        const std::optional<PictureMetadata> m = readPictureMetadata(metadataFixture(file));
        QVERIFY2(m, "the file is readable");
        QCOMPARE(allTexts(*m), texts);
    }

    // Malformed, hostile and odd files are unreadable (the record keeps its value) or have no
    // metadata; none crashes the reader, and Exiv2 writes nothing to stderr.
    void survivesWhatItCannotRead_data()
    {
        // The camera is compared only for readable files, and it shows whether the tags around a
        // damaged one were kept.
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QString>("camera");
        const QString none;
        QTest::newRow("EXIF pointer far past the end")
            << metadataFixture(u"broken-exif.jpg"_s) << false << none;
        QTest::newRow("cut in the EXIF block")
            << metadataFixture(u"truncated-exif.jpg"_s) << false << none;
        QTest::newRow("a text past the end: the rest is read")
            << metadataFixture(u"warning-exif.jpg"_s) << true << u"Canon EOS 5D Mark IV"_s;
        QTest::newRow("empty file")
            << test::fixturePath(u"images/broken_empty.jpg"_s) << false << none;
        // Content in no known picture format counts as readable without metadata, unlike the empty
        // file above, which is unreadable.
        QTest::newRow("text named .png")
            << test::fixturePath(u"images/broken_text.png"_s) << true << none;
        QTest::newRow("65500x65500 progressive")
            << test::fixturePath(u"hostile/jpeg_65500x65500_progressive.jpg"_s) << true << none;
        QTest::newRow("a GIF") << test::fixturePath(u"images/gif_static.gif"_s) << true << none;
        QTest::newRow("no such file") << u"/nonexistent/a.jpg"_s << false << none;
        QTest::newRow("a folder") << QStringLiteral(LUMAREX_SOURCE_DIR) << false << none;
        // This device never runs out of data, so a reader that tried to load it whole would not
        // finish.
        QTest::newRow("a device") << u"/dev/zero"_s << false << none;
        // Exiv2 can take a path of this form for a web address, so it has to be refused as a file
        // that does not exist.
        QTest::newRow("an address, never fetched")
            << u"http://127.0.0.1:9/a.jpg"_s << false << none;
    }
    void survivesWhatItCannotRead()
    {
        QFETCH(QString, path);
        QFETCH(bool, readable);
        QFETCH(QString, camera);
        // Exiv2 would write to stderr: catch it in a file for the length of the read.
        QTemporaryDir dir;
        const QByteArray errPath = QFile::encodeName(dir.filePath(u"stderr"_s));
        // Writes out what is already buffered, so that it does not end up in the capture file.
        std::fflush(stderr);
        // Keeps a second descriptor for the real stderr, because freopen() closes the first.
        const int saved = dup(STDERR_FILENO);
        FILE* capture = std::freopen(errPath.constData(), "w", stderr);
        QVERIFY(capture);
        // The checks on the result wait until stderr is back: a failing QVERIFY returns at once
        // and would leave later messages going to the file.
        const std::optional<PictureMetadata> m = readPictureMetadata(path);
        // Must come before dup2(), or text still buffered would go to the real stderr and escape
        // the check.
        std::fflush(stderr);
        dup2(saved, STDERR_FILENO);
        // Without this each row would leave one descriptor open.
        close(saved);
        QFile err(QString::fromLocal8Bit(errPath));
        QVERIFY(err.open(QIODevice::ReadOnly));
        // Comparing the content, and not just its size, prints the unwanted message when the test
        // fails.
        QCOMPARE(err.readAll(), QByteArray());
        QCOMPARE(m.has_value(), readable);
        if (m)
            QCOMPARE(metadataText(*m, MetadataSource::Camera), camera);
    }

    // Opening a pipe for reading normally waits for a writer, and none ever comes here. A reader
    // that simply opened the path would hang the test, so returning at all is half of what is
    // checked.
    void aPipeDoesNotBlock()
    {
        QTemporaryDir dir;
        const QString fifo = dir.filePath(u"pipe.jpg"_s);
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QVERIFY(!readPictureMetadata(fifo));
    }

    // The fuzz target's way in gives what the file gives.
    void readsFromMemory()
    {
        QFile file(metadataFixture(u"camera.jpg"_s));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const std::optional<PictureMetadata> m = readPictureMetadata(file.readAll());
        QVERIFY(m);
        // The same text that readsTheTagsOfRealFiles expects for this file when it is read by
        // path.
        QCOMPARE(metadataText(*m, MetadataSource::Exposure), u"1/250 с, f/5.6, ISO 200"_s);
        // An EXIF block that says it is longer than the data.
        static const char cut[] = "\xFF\xD8\xFF\xE1\x00\x10"
                                  "Exif\0\0MM\0*";
        // The block states a length of 16, which includes its own 2 bytes, so 14 should follow but
        // only 10 do. The size is passed because the data contains zero bytes, with 1 taken off
        // for the literal's terminator. The literal is in two parts because the E of Exif would
        // otherwise be read as part of the hex escape before it.
        QVERIFY(!readPictureMetadata(QByteArray(cut, sizeof cut - 1)));
    }
};

QTEST_GUILESS_MAIN(TestPictureMetadata)
#include "tst_imaging_picturemetadata.moc"
