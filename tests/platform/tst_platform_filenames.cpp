// Names on disk that are not UTF-8: the mapping into the program's strings and back, what the
// user is shown, and the system calls that find such files by their bytes.
#include "platform/FileByPath.h"
#include "platform/FileNameBytes.h"
#include "support/RawFileNames.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTest>

#include <sys/stat.h>

using namespace lmx;
using namespace lmx::test;
using namespace Qt::StringLiterals;

class TestFileNames : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void mapping_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("utf8");
        QTest::addColumn<QString>("shown");
        QTest::newRow("ascii") << QByteArray("a b.jpg") << true << u"a b.jpg"_s;
        QTest::newRow("utf-8 cyrillic") << QByteArray("Отпуск.bmp") << true << u"Отпуск.bmp"_s;
        QTest::newRow("utf-8 beyond the BMP")
            << QByteArray("\xf0\x9f\x93\xb7.jpg") << true << u"\U0001F4F7.jpg"_s;
        QTest::newRow("cp1251") << kCp1251Holiday << false << u"Отпуск.bmp"_s;
        QTest::newRow("0x98 has no cp1251 reading")
            << kUndecodable << false << u"\\x98\\xFF-scan.png"_s;
        QTest::newRow("valid utf-8 beside raw bytes")
            << QByteArray("Фото\xff.jpg") << false << u"Фото\\xFF.jpg"_s;
        QTest::newRow("cut sequence") << QByteArray("a\xd0.jpg") << false << u"aР.jpg"_s;
        QTest::newRow("overlong slash") << QByteArray("\xc0\xaf.png") << false << u"АЇ.png"_s;
        QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80.png") << false << u"н\u00A0Ђ.png"_s;
        QTest::newRow("above U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << false << u"фђЂЂ"_s;
        QTest::newRow("utf-8 spelling of a mapped byte")
            << QByteArray("\xef\x9e\x80.gif") << false << u"пћЂ.gif"_s;
        QTest::newRow("byte order marks, leading and after a raw byte")
            << QByteArray("\xef\xbb\xbf\xef\xbb\xbf\xff\xef\xbb\xbf"
                          "a")
            << false << u"\uFEFF\uFEFF\\xFF\uFEFFa"_s;
        QTest::newRow("folders: each part shown on its own")
            << QByteArray("/home/u/Фото/\xce\xf2\xef\xf3\xf1\xea/\x98.jpg") << false
            << u"/home/u/Фото/Отпуск/\\x98.jpg"_s;
    }

    void mapping()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, utf8);
        QFETCH(QString, shown);
        const QString name = fileNameFromBytes(bytes);
        QCOMPARE(fileNameToBytes(name), bytes);
        QCOMPARE(carriesRawBytes(name), !utf8);
        if (utf8)
            QCOMPARE(name, QString::fromUtf8(bytes));
        QCOMPARE(displayedFileName(name), shown);
        QCOMPARE(fileNameFromBytes(fileNameToBytes(name)), name);
    }

    void randomBytesRoundTrip()
    {
        QRandomGenerator random(1251);
        for (int n = 0; n < 20000; ++n) {
            QByteArray bytes(random.bounded(1, 24), Qt::Uninitialized);
            for (char& c : bytes) {
                // Mostly high bytes and the lead bytes of long sequences, some ASCII.
                const quint32 r = random.bounded(256);
                c = char(r < 40 ? 'a' + r % 26 : (r < 80 ? 0xEF : r));
            }
            const QString name = fileNameFromBytes(bytes);
            QVERIFY2(fileNameToBytes(name) == bytes, bytes.toHex().constData());
            QCOMPARE(fileNameFromBytes(fileNameToBytes(name)), name);
        }
    }

    void fileUrlIsPercentEncodedFromTheBytes()
    {
        const QString raw = fileNameFromBytes("/tmp/\xce\xf2 x.bmp");
        QCOMPARE(localFileUrl(raw).toEncoded(), QByteArray("file:///tmp/%CE%F2%20x.bmp"));
        const QString plain = u"/tmp/Фото x.bmp"_s;
        QCOMPARE(localFileUrl(plain), QUrl::fromLocalFile(plain));
    }

    void systemCallsFindTheFileByItsBytes()
    {
        RawNameFolder dir;
        QVERIFY(writeRawNamed(dir.path(), kCp1251Holiday, "BMP bytes"));
        const QString path = dir.path() + u'/' + fileNameFromBytes(kCp1251Holiday);

        const std::optional<FileStatus> status = fileStatus(path);
        QVERIFY(status && status->isFile && !status->isDirectory);
        QCOMPARE(status->size, qint64(9));
        QVERIFY(pathExists(path));
        QCOMPARE(canonicalPath(path),
                 canonicalPath(dir.path()) + u'/' + fileNameFromBytes(kCp1251Holiday));
        QFile file;
        QVERIFY(openForReading(file, path));
        QCOMPARE(file.readAll(), QByteArray("BMP bytes"));
        file.close();

        // Qt's codec spells the name differently and finds nothing.
        QVERIFY(!QFile::exists(path));

        const QByteArray copied("\xce\xf2\xef\xf3\xf1\xea 2.bmp");
        QVERIFY(copyFileNoReplace(path, dir.path() + u'/' + fileNameFromBytes(copied)));
        QVERIFY(!copyFileNoReplace(path, dir.path() + u'/' + fileNameFromBytes(copied)));
        QVERIFY(renameFileNoReplace(path, dir.path() + u"/Отпуск.bmp"_s));
        QCOMPARE(rawNamesIn(dir.path()), (QList<QByteArray>{copied, "Отпуск.bmp"}));
    }

    void specialFilesAreRefusedWithoutBlocking()
    {
        RawNameFolder dir;
        const QByteArray fifo = dir.path().toUtf8() + "/\xce\xf2.png";
        QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
        QFile file;
        QVERIFY(!openForReading(file, fileNameFromBytes(fifo)));
        QVERIFY(!openForReading(file, dir.path()));
        QVERIFY(!fileStatus(fileNameFromBytes(fifo))->isFile);
    }
};

QTEST_GUILESS_MAIN(TestFileNames)
#include "tst_platform_filenames.moc"
