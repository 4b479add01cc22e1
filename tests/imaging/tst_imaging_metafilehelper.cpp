// Metafiles drawn by the lumarex-metafile helper process: the same picture as drawing in the
// process, a failed picture for whatever goes wrong in the helper, the limits handed to it,
// requests from several threads, and no metafile library in the programs themselves.
#include "MetafilePlayer.h"
#include "imaging/MetafileRenderer.h"
#include "support/TestProgram.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent>

#include <map>

using namespace lmx;

namespace {

QString image(const QString& name)
{
    return test::fixturePath(QStringLiteral("images/") + name);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

ImageFormat formatOf(const QString& name)
{
    return name.endsWith(QLatin1String(".wmf")) ? ImageFormat::Wmf : ImageFormat::Emf;
}

QStringList metafileFixtures()
{
    return QDir(image(QString())).entryList({QStringLiteral("*.wmf"), QStringLiteral("*.emf")});
}

int inkedPixels(const QImage& picture)
{
    int inked = 0;
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            inked += rgb.pixel(x, y) != qRgb(255, 255, 255);
    return inked;
}

// One opaque red pixel, as the helper answers.
const char* const kOnePixel =
    R"(printf 'LMXMETA1\001\000\000\000\001\000\000\000\000\000\377\377')";

} // namespace

class TestMetafileHelper : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void drawsAsInProcess_data();
    void drawsAsInProcess();
    void standInAnswerIsTaken();
    void failingHelperGivesNoPicture_data();
    void failingHelperGivesNoPicture();
    void helperRefusesBeyondBudget();
    void limitsReachTheHelper();
    void requestsFromSeveralThreads();
    void zeroFontSizeDrawsQuietly();
    void programsDoNotLoadTheLibraries();

private:
    QString standIn(const QString& body);

    QTemporaryDir m_dir;
    int m_standIns = 0;
    // In-process SVG of each fixture, made before anything in this process has drawn text:
    // libemf2svg shuts fontconfig down after each file.
    std::map<QString, metafile::Svg> m_svg;
};

void TestMetafileHelper::initTestCase()
{
    QVERIFY(!MetafileHelper::standard().program.isEmpty());
    QVERIFY(metafileFixtures().size() >= 10);
    for (const QString& name : metafileFixtures()) {
        const QByteArray data = readFile(image(name));
        m_svg[name] = formatOf(name) == ImageFormat::Wmf ? metafile::wmfToSvg(data)
                                                         : metafile::emfToSvg(data);
    }
}

QString TestMetafileHelper::standIn(const QString& body)
{
    const QString path = m_dir.filePath(QStringLiteral("stand-in-%1").arg(++m_standIns));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write("#!/bin/sh\n" + body.toUtf8() + '\n');
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

void TestMetafileHelper::drawsAsInProcess_data()
{
    QTest::addColumn<QString>("name");
    for (const QString& name : metafileFixtures())
        QTest::newRow(qPrintable(name)) << name;
}

void TestMetafileHelper::drawsAsInProcess()
{
    QFETCH(QString, name);
    const metafile::Svg& svg = m_svg.at(name);
    QVERIFY(svg.ok());
    const QImage inProcess = metafile::drawSvg(svg);
    const QImage helper = renderMetafile(formatOf(name), readFile(image(name)));
    QVERIFY(!helper.isNull());
    QCOMPARE(helper.size(), inProcess.size());
    QCOMPARE(helper.format(), inProcess.format());
    QVERIFY2(helper == inProcess, "the helper's picture differs from drawing in the process");
}

void TestMetafileHelper::standInAnswerIsTaken()
{
    MetafileHelper helper;
    helper.program = standIn(QStringLiteral("cat >/dev/null\n") + QLatin1String(kOnePixel));
    const QImage picture = renderMetafile(ImageFormat::Emf, "any bytes", helper);
    QCOMPARE(picture.size(), QSize(1, 1));
    QCOMPARE(picture.pixel(0, 0), qRgb(255, 0, 0));
    QCOMPARE(renderMetafile(ImageFormat::Wmf, "any bytes", helper).size(), QSize(1, 1));
    helper.pictureBudgetBytes = 3;
    QVERIFY2(renderMetafile(ImageFormat::Wmf, "any bytes", helper).isNull(),
             "a picture beyond the budget is refused");
    QVERIFY2(renderMetafile(ImageFormat::Png, "any bytes", helper).isNull(),
             "only metafiles go to the helper");
    helper.program.clear();
    QVERIFY(renderMetafile(ImageFormat::Emf, "any bytes", helper).isNull());
}

void TestMetafileHelper::failingHelperGivesNoPicture_data()
{
    QTest::addColumn<QString>("body");
    const QString onePixel = QLatin1String(kOnePixel);
    const QString header2x2 =
        QStringLiteral(R"(printf 'LMXMETA1\002\000\000\000\002\000\000\000')");
    QTest::addRow("no such program") << QString();
    QTest::addRow("crashes") << QStringLiteral("kill -SEGV $$");
    QTest::addRow("aborts after a whole answer") << onePixel + QStringLiteral("\nkill -ABRT $$");
    QTest::addRow("hangs without reading") << QStringLiteral("exec sleep 60");
    QTest::addRow("hangs after the header") << header2x2 + QStringLiteral("\nexec sleep 60");
    QTest::addRow("fails without an answer") << QStringLiteral("cat >/dev/null; exit 1");
    QTest::addRow("fails after a whole answer") << onePixel + QStringLiteral("\nexit 3");
    QTest::addRow("succeeds without an answer") << QStringLiteral("exit 0");
    QTest::addRow("answer cut short") << header2x2 + QStringLiteral(R"(; printf '\377\377\377')");
    QTest::addRow("answer too long") << onePixel + QStringLiteral(R"(; printf '\000')");
    QTest::addRow("endless answer") << header2x2 + QStringLiteral("; exec cat /dev/zero");
    QTest::addRow("foreign answer")
        << QStringLiteral(R"(printf 'LMXMETA2\001\000\000\000\001\000\000\000\000\000\377\377')");
    QTest::addRow("zero width") << QStringLiteral(
        R"(printf 'LMXMETA1\000\000\000\000\001\000\000\000')");
    QTest::addRow("side beyond the limit") << QStringLiteral(
        R"(printf 'LMXMETA1\001\100\000\000\001\000\000\000'; exec cat /dev/zero)");
}

void TestMetafileHelper::failingHelperGivesNoPicture()
{
    QFETCH(QString, body);
    MetafileHelper helper;
    helper.program =
        body.isNull() ? m_dir.filePath(QStringLiteral("no-such-helper")) : standIn(body);
    helper.timeLimitMs = 500;
    const QByteArray data = readFile(image(QStringLiteral("emf_pillow_drawing.emf")));
    QVERIFY(renderMetafile(ImageFormat::Emf, data, helper).isNull());
}

void TestMetafileHelper::helperRefusesBeyondBudget()
{
    // 1122 x 794 pixels: 3,563,472 bytes.
    const QString file = image(QStringLiteral("emf_libuemf_test_mm_text_ref.emf"));
    const auto run = [&](const QStringList& args) {
        QProcess helper;
        helper.setStandardInputFile(file);
        helper.setStandardErrorFile(QProcess::nullDevice());
        helper.start(MetafileHelper::standard().program, args);
        helper.waitForFinished(60000);
        return std::pair(helper.exitCode(), helper.readAllStandardOutput().size());
    };
    QCOMPARE(run({QStringLiteral("emf"), QStringLiteral("3563471")}), std::pair(1, qsizetype(0)));
    QCOMPARE(run({QStringLiteral("emf"), QStringLiteral("3563472")}),
             std::pair(0, qsizetype(16 + 3563472)));
    QCOMPARE(run({QStringLiteral("emf"), QStringLiteral("many")}).first, 2);
}

void TestMetafileHelper::limitsReachTheHelper()
{
    const QString report = m_dir.filePath(QStringLiteral("limits.txt"));
    MetafileHelper helper;
    helper.program = standIn(
        QStringLiteral("{ ulimit -c; ulimit -t; ulimit -v; echo \"$ASAN_OPTIONS\"; } > '%1'")
            .arg(report));
    helper.timeLimitMs = 3000;
    helper.memoryLimitBytes = qint64(300) << 20;
    QVERIFY(renderMetafile(ImageFormat::Wmf, "x", helper).isNull());
    const QStringList lines = QString::fromUtf8(readFile(report)).split(u'\n');
    QVERIFY2(lines.size() >= 4, qPrintable(lines.join(u'|')));
    QCOMPARE(lines[0], QStringLiteral("0")); // no core files of a crashed helper
    QCOMPARE(lines[1], QStringLiteral("5")); // a processor-time limit for an orphaned helper
    // The address-space limit, or under the address sanitizer (which needs terabytes of address
    // space) its resident-memory limit.
    QVERIFY2(lines[2] == QStringLiteral("307200") ||
                 (lines[2] == QStringLiteral("unlimited") &&
                  lines[3].contains(QStringLiteral("hard_rss_limit_mb=300"))),
             qPrintable(lines.join(u'|')));
}

void TestMetafileHelper::requestsFromSeveralThreads()
{
    QStringList names;
    for (int i = 0; i < 3; ++i)
        names += metafileFixtures();
    const QList<QImage> pictures = QtConcurrent::blockingMapped(names, [](const QString& name) {
        return renderMetafile(formatOf(name), readFile(image(name)));
    });
    for (int i = 0; i < names.size(); ++i) {
        QVERIFY2(!pictures[i].isNull(), qPrintable(names[i]));
        QVERIFY2(pictures[i] == metafile::drawSvg(m_svg.at(names[i])), qPrintable(names[i]));
    }
}

void TestMetafileHelper::zeroFontSizeDrawsQuietly()
{
    // A font of height 0 comes out of the libraries as a text of size 0, in both spellings.
    const QByteArray withSizes =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="60">)"
        R"(<text x="5" y="20" font-size="0.0000" font-family="Liberation Sans">Abc</text>)"
        R"(<text x="5" y="50" style="fill:#000000;font-size:0;font-family:Liberation Sans">Def</text>)"
        R"(<text x="100" y="50" font-size="14">Ghi</text></svg>)";
    const QByteArray withoutSizes =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="60">)"
        R"(<text x="5" y="20"  font-family="Liberation Sans">Abc</text>)"
        R"(<text x="5" y="50" style="fill:#000000;;font-family:Liberation Sans">Def</text>)"
        R"(<text x="100" y="50" font-size="14">Ghi</text></svg>)";
    QTest::failOnWarning(QRegularExpression(QStringLiteral("Point size")));
    const QImage quiet = metafile::drawSvg({withSizes, QSize(200, 60)});
    QVERIFY(inkedPixels(quiet.copy(0, 0, 100, 60)) > 20); // the texts are still drawn
    QCOMPARE(quiet, metafile::drawSvg({withoutSizes, QSize(200, 60)}));
}

void TestMetafileHelper::programsDoNotLoadTheLibraries()
{
    const auto libraries = [](const QString& program) {
        QProcess ldd;
        ldd.start(QStringLiteral("ldd"), {program});
        if (!ldd.waitForFinished(30000) || ldd.exitCode() != 0)
            return QStringLiteral("ldd failed");
        const QString out = QString::fromUtf8(ldd.readAllStandardOutput());
        QStringList found;
        for (const char* name : {"libwmf", "libemf2svg", "libuemf"})
            if (out.contains(QLatin1String(name)))
                found << QLatin1String(name);
        return found.join(u' ');
    };
    QCOMPARE(libraries(MetafileHelper::standard().program),
             QStringLiteral("libwmf libemf2svg libuemf"));
    QCOMPARE(libraries(qEnvironmentVariable("LUMAREX_TOOL")), QString());
    QCOMPARE(libraries(QStringLiteral(LUMAREX_PROGRAM_PATH)), QString());
}

QTEST_MAIN(TestMetafileHelper)
#include "tst_imaging_metafilehelper.moc"
