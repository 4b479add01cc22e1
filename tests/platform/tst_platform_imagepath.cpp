// Field 13 resolved to a file: separators, the current directory, the set file's folder.
#include "platform/FileNameBytes.h"
#include "platform/ImagePath.h"
#include "support/RawFileNames.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace lmx;
using namespace Qt::StringLiterals;

class TestImagePath : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;
    // The directory the process started in. It is restored after the tests so that the process no
    // longer stands inside m_root when that is deleted.
    QString m_start;

    void touch(const QString& relative)
    {
        const QString path = m_root.filePath(relative);
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        // cwd/ is the current directory; moved/ holds a set file copied there with its pictures.
        touch(u"cwd/here.jpg"_s);
        // both.jpg exists below cwd/ and moved/ alike, so the path that comes back shows which
        // place was tried first.
        touch(u"cwd/Images/both.jpg"_s);
        touch(u"moved/Images/a.jpg"_s);
        touch(u"moved/Images/both.jpg"_s);
        touch(u"moved/Images/Sub/deep.png"_s);
        // On Unix a backslash is an ordinary character in a file name: this makes one file in
        // moved/, not name.jpg in a folder odd/.
        touch(u"moved/odd\\name.jpg"_s);
        m_start = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_root.filePath(u"cwd"_s)));
    }
    void cleanupTestCase() { QDir::setCurrent(m_start); }

    void resolves_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("withSetFile");
        QTest::addColumn<QString>("expected"); // below the root; "=" for the stored text itself

        QTest::newRow("moved folder, backslashes")
            << u"Images\\a.jpg"_s << true << u"moved/Images/a.jpg"_s;
        QTest::newRow("moved folder, slashes")
            << u"Images/a.jpg"_s << true << u"moved/Images/a.jpg"_s;
        QTest::newRow("moved folder, two levels")
            << u"Images\\Sub\\deep.png"_s << true << u"moved/Images/Sub/deep.png"_s;
        // a.jpg exists in moved/ alone, but without a set file that folder is unknown. The result
        // names a file that does not exist.
        QTest::newRow("no set file: current directory only")
            << u"Images\\a.jpg"_s << false << u"cwd/Images/a.jpg"_s;
        QTest::newRow("current directory first")
            << u"Images\\both.jpg"_s << true << u"cwd/Images/both.jpg"_s;
        QTest::newRow("found nowhere: below the current directory")
            << u"Images\\gone.jpg"_s << true << u"cwd/Images/gone.jpg"_s;
        QTest::newRow("plain name in the current directory")
            << u"here.jpg"_s << true << u"cwd/here.jpg"_s;
        // Turning each backslash into a slash would look for odd/name.jpg and miss the file, so
        // the stored text has to be tried unchanged as well.
        QTest::newRow("a file named with a backslash")
            << u"odd\\name.jpg"_s << true << u"moved/odd\\name.jpg"_s;
        QTest::newRow("empty") << u""_s << true << u"="_s;
    }
    void resolves()
    {
        QFETCH(QString, stored);
        QFETCH(bool, withSetFile);
        QFETCH(QString, expected);
        // set.lmx itself is never created; its path serves to name the folder moved/.
        const QString setFile = withSetFile ? m_root.filePath(u"moved/set.lmx"_s) : QString();
        // The empty row needs the "=" marker, because joining an empty name to the root would give
        // the root folder, not an empty text.
        const QString want = expected == u"=" ? stored : m_root.filePath(expected);
        QCOMPARE(resolveImagePath(stored, setFile), want);
    }

    void absolutePathsStayWhereTheyPoint()
    {
        const QString setFile = m_root.filePath(u"moved/set.lmx"_s);
        const QString a = m_root.filePath(u"moved/Images/a.jpg"_s);
        QCOMPARE(resolveImagePath(a, setFile), a);
        QString backslashed = a;
        // Changes just the separators around Images, so the path mixes both kinds and still begins
        // with a slash, which keeps it absolute.
        backslashed.replace(u"/Images/"_s, u"\\Images\\"_s);
        QCOMPARE(resolveImagePath(backslashed, setFile), a);
        // Missing absolute files are not looked for beside the set file.
        const QString gone = m_root.filePath(u"elsewhere/a.jpg"_s);
        QCOMPARE(resolveImagePath(gone, setFile), gone);
    }

    // A catalogue made on Windows beside its pictures copied without converting their names:
    // the stored Cyrillic text finds the cp1251 bytes, and a UTF-8 file of that name first.
    void windowsNamesFindTheirCp1251Bytes()
    {
        test::RawNameFolder folder;
        QVERIFY(QDir(folder.path()).mkdir(u"Images"_s));
        QVERIFY(test::writeRawNamed(folder.filePath(u"Images"_s), test::kCp1251Holiday));
        const QByteArray winter("\xc7\xe8\xec\xe0.jpg"); // "Зима.jpg"
        QVERIFY(test::writeRawNamed(folder.filePath(u"Images"_s), winter));
        QVERIFY(test::writeRawNamed(folder.filePath(u"Images"_s), "Зима.jpg"));
        const QString setFile = folder.filePath(u"set.lmx"_s);
        const QString images = folder.filePath(u"Images/"_s);

        QCOMPARE(resolveImagePath(u"Images\\Отпуск.bmp"_s, setFile),
                 images + fileNameFromBytes(test::kCp1251Holiday));
        QCOMPARE(resolveImagePath(images + u"Отпуск.bmp"_s, setFile),
                 images + fileNameFromBytes(test::kCp1251Holiday));
        QCOMPARE(resolveImagePath(u"Images\\Зима.jpg"_s, setFile), images + u"Зима.jpg"_s);
        // Found in neither spelling: the path as stored, as before.
        QCOMPARE(resolveImagePath(u"Images\\Лето.jpg"_s, setFile),
                 m_root.filePath(u"cwd/Images/Лето.jpg"_s));
    }
};

QTEST_GUILESS_MAIN(TestImagePath)
#include "tst_platform_imagepath.moc"
