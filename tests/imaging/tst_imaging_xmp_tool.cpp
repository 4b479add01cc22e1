// lumarex-tool xmp-write and xmp-read: a set's fields into its pictures' sidecars and back.
#include "support/DocumentFixture.h"
#include "support/TestProgram.h"
#include "support/ToolRunner.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace lmx;
using namespace Qt::StringLiterals;
using namespace lmx::test;

namespace {

const QString kPictures = QStringLiteral(LUMAREX_SOURCE_DIR "/tests/imaging/metadata/");

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::optional<CRecordTable> setOf(const QString& path)
{
    DocumentFixture fixture;
    if (!fixture.doc->OnOpenDocument(path))
        return std::nullopt;
    return fixture.doc->finalSet();
}

// A set beside its "Images" folder: a picture named relative as on Windows, one absolute, one
// whose file is gone.
struct SetBesidePictures
{
    QTemporaryDir dir;
    QString set = dir.filePath(u"set.lmx"_s);

    bool make(const QList<std::array<QString, kFieldCount>>& records)
    {
        if (!QDir(dir.path()).mkdir(u"Images"_s) ||
            !QFile::copy(kPictures + u"plain.jpg"_s, dir.filePath(u"Images/a.jpg"_s)) ||
            !QFile::copy(kPictures + u"camera.jpg"_s, dir.filePath(u"Images/b.jpg"_s)))
            return false;
        DocumentFixture fixture;
        for (const auto& r : records)
            appendToFinalSet(*fixture.doc, r);
        return fixture.doc->OnSaveDocument(set);
    }
};

std::array<QString, kFieldCount> record(const QString& picture, const QString& name)
{
    std::array<QString, kFieldCount> f;
    f[FieldName] = name;
    f[FieldImageFile] = picture;
    return f;
}

} // namespace

class TestXmpTool : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Written, then read into the same set with its fields emptied: the same set again, empty
    // fields, line breaks, ";" and ",", Cyrillic and a character outside cp1251 included.
    void roundTripIsExact()
    {
        SetBesidePictures s;
        auto a = record(u"Images\\a.jpg"_s, u"Закат; «над» Волгой, 😀"_s);
        a[1] = u"строка 1\r\nстрока 2\n"_s;
        a[2] = u"лес; река, горы"_s;
        a[10] = u"  \t  "_s;
        a[11] = u"04.01.2027"_s;
        auto b = record(s.dir.filePath(u"Images/b.jpg"_s), u"b"_s);
        b[5] = u"naïve"_s;
        QVERIFY(s.make({a, b, record(u"Images\\gone.jpg"_s, u"gone"_s)}));
        const QByteArray picture = contents(s.dir.filePath(u"Images/a.jpg"_s));

        ToolRun run = runTool({u"xmp-write"_s, s.set, u"--map"_s, u"6=photoshop:City"_s});
        QCOMPARE(run.exitCode, 1);
        QVERIFY(run.out.startsWith("3 records: 2 written, 0 unchanged, 1 refused\nrefused\t"));
        QVERIFY2(run.out.contains("gone.jpg\t"), run.out.constData());
        QCOMPARE(contents(s.dir.filePath(u"Images/a.jpg"_s)), picture);
        QVERIFY(QFile::exists(s.dir.filePath(u"Images/a.jpg.xmp"_s)));
        run = runTool({u"xmp-write"_s, s.set, u"--map"_s, u"6=photoshop:City"_s});
        QVERIFY(run.out.startsWith("3 records: 0 written, 2 unchanged, 1 refused\n"));

        // The fields emptied, the names kept: what comes back is the set as it was.
        const std::optional<CRecordTable> written = setOf(s.set);
        QVERIFY(written);
        DocumentFixture fixture;
        QVERIFY(fixture.doc->OnOpenDocument(s.set));
        for (qsizetype i = 0; i < 3; ++i) {
            for (int f = 0; f < kFieldCount - 1; ++f)
                setFinalField(*fixture.doc, f, i, u"x"_s);
        }
        const QString emptied = s.dir.filePath(u"emptied.lmx"_s);
        QVERIFY(fixture.doc->OnSaveDocument(emptied));
        const QString back = s.dir.filePath(u"back.lmx"_s);
        run = runTool({u"xmp-read"_s, emptied, back});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QByteArray("3 records: 2 read from XMP, 2 changed, 1 without XMP, "
                                     "0 refused\n"));
        std::optional<CRecordTable> read = setOf(back);
        QVERIFY(read);
        for (int f = 0; f < kFieldCount; ++f) {
            QStringList expected = written->column(f);
            if (f != FieldImageFile)
                expected[2] = u"x"_s; // no XMP: the field keeps its value
            QCOMPARE(read->column(f), expected);
        }
    }

    void refusesMalformedCommandLines_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no set") << QStringList{u"xmp-write"_s};
        QTest::newRow("field 13") << QStringList{u"xmp-write"_s, u"s.lmx"_s, u"--map"_s,
                                                 u"13=dc:title"_s};
        QTest::newRow("field 0") << QStringList{u"xmp-write"_s, u"s.lmx"_s, u"--map"_s,
                                                u"0=dc:title"_s};
        QTest::newRow("unknown property")
            << QStringList{u"xmp-write"_s, u"s.lmx"_s, u"--map"_s, u"2=dc:nonsense"_s};
        QTest::newRow("no property") << QStringList{u"xmp-write"_s, u"s.lmx"_s, u"--map"_s, u"2"_s};
        QTest::newRow("one property twice") << QStringList{
            u"xmp-write"_s, u"s.lmx"_s, u"--map"_s, u"2=dc:rights"_s, u"--map"_s, u"3=dc:rights"_s};
        QTest::newRow("embed when reading")
            << QStringList{u"xmp-read"_s, u"s.lmx"_s, u"--embed"_s, u"o.lmx"_s};
        QTest::newRow("no output") << QStringList{u"xmp-read"_s, u"s.lmx"_s};
        QTest::newRow("an output when writing")
            << QStringList{u"xmp-write"_s, u"s.lmx"_s, u"o.lmx"_s};
    }
    void refusesMalformedCommandLines()
    {
        QFETCH(QStringList, args);
        const ToolRun run = runTool(args);
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.startsWith("usage: lumarex-tool " + args.first().toUtf8()),
                 run.err.constData());
    }

    // --embed writes into the picture itself, and xmp-read finds the fields there.
    void embedsAndReadsBack()
    {
        SetBesidePictures s;
        auto a = record(u"Images\\a.jpg"_s, u"встроено"_s);
        a[4] = u"Самара"_s;
        QVERIFY(s.make({a}));
        const QByteArray before = contents(s.dir.filePath(u"Images/a.jpg"_s));
        const ToolRun run = runTool({u"xmp-write"_s, s.set, u"--embed"_s});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QByteArray("1 records: 1 written, 0 unchanged, 0 refused\n"));
        QVERIFY(!QFile::exists(s.dir.filePath(u"Images/a.jpg.xmp"_s)));
        QVERIFY(contents(s.dir.filePath(u"Images/a.jpg"_s)) != before);

        DocumentFixture fixture;
        QVERIFY(fixture.doc->OnOpenDocument(s.set));
        setFinalField(*fixture.doc, 4, 0, QString());
        const QString emptied = s.dir.filePath(u"emptied.lmx"_s);
        QVERIFY(fixture.doc->OnSaveDocument(emptied));
        const QString back = s.dir.filePath(u"back.lmx"_s);
        QCOMPARE(runTool({u"xmp-read"_s, emptied, back}).exitCode, 0);
        const std::optional<CRecordTable> read = setOf(back);
        QVERIFY(read);
        QCOMPARE(read->field(4, 0), u"Самара"_s);
    }

    // --map none takes a field out of the built-in mapping: its property is left alone.
    void mapNoneLeavesThePropertyAlone()
    {
        SetBesidePictures s;
        auto a = record(u"Images\\a.jpg"_s, u"a"_s);
        a[1] = u"описание"_s;
        QVERIFY(s.make({a}));
        QCOMPARE(runTool({u"xmp-write"_s, s.set, u"--map"_s, u"2=none"_s}).exitCode, 0);
        const QByteArray sidecar = contents(s.dir.filePath(u"Images/a.jpg.xmp"_s));
        QVERIFY(!sidecar.contains("dc:description"));
        QVERIFY(sidecar.contains("dc:title"));
        QVERIFY(sidecar.contains(u"описание"_s.toUtf8()));
    }
};

QTEST_GUILESS_MAIN(TestXmpTool)
#include "tst_imaging_xmp_tool.moc"
