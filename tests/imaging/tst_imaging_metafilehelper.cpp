// Metafiles drawn by the lumarex-metafile helper process: the same picture as drawing in the
// process, a failed picture for whatever goes wrong in the helper, the limits handed to it,
// requests from several threads, and no metafile library in the programs themselves.
#include "MetafilePlayer.h"
#include "imaging/ImageDecoder.h"
#include "imaging/MetafileProtocol.h"
#include "imaging/MetafileRenderer.h"
#include "platform/InputBudgets.h"
#include "platform/ParallelFor.h"
#include "support/LinkedLibraries.h"
#include "support/StandInHelper.h"
#include "support/TestProgram.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <map>

using namespace lmx;
using namespace Qt::StringLiterals;

namespace {

// An empty name gives the fixture folder itself, which metafileFixtures() uses for its listing.
QString image(const QString& name)
{
    return test::fixturePath(u"images/"_s + name);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The test is case-sensitive, and whatever does not end in ".wmf" is taken as EMF, so pass only
// names of metafiles.
ImageFormat formatOf(const QString& name)
{
    return name.endsWith(QLatin1String(".wmf")) ? ImageFormat::Wmf : ImageFormat::Emf;
}

// Takes whatever lies in the folder, so a new metafile joins the comparison and thread tests
// without a change here.
QStringList metafileFixtures()
{
    return QDir(image(QString())).entryList({u"*.wmf"_s, u"*.emf"_s});
}

// Counts the pixels that are not pure white. The conversion to RGB32 makes alpha opaque
// throughout, so comparing with qRgb() is a comparison of colour alone.
int inkedPixels(const QImage& picture)
{
    int inked = 0;
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            inked += rgb.pixel(x, y) != qRgb(255, 255, 255);
    return inked;
}

// One opaque red pixel of a picture of its own size 1 x 1, as the helper answers.
const char* const kOnePixel = R"(printf 'LMXMETA2\001\000\000\000\001\000\000\000)"
                              R"(\001\000\000\000\001\000\000\000\000\000\377\377')";

// A small EMF whose header states a frame of `pixels` at 96 pixels per inch.
QByteArray emfWithFrame(QSize pixels)
{
    QByteArray emf = readFile(image(u"emf_pillow_drawing.emf"_s));
    const auto put = [&emf](int offset, int value) {
        qToLittleEndian<qint32>(value, emf.data() + offset);
    };
    put(24, 0);
    put(28, 0);
    put(32, qRound(pixels.width() * 2540 / 96.0));
    put(36, qRound(pixels.height() * 2540 / 96.0));
    return emf;
}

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
    void hugeFrameIsDrawnAtTheSizeAsked();
    void metafileAskedAtItsOwnSizeStaysWithinAScreen_data();
    void metafileAskedAtItsOwnSizeStaysWithinAScreen();
    void limitsReachTheHelper();
    void requestsFromSeveralThreads();
    void zeroFontSizeDrawsQuietly();
    void programsDoNotLoadTheLibraries();

private:
    QString standIn(const QString& body);

    QTemporaryDir m_dir;
    // In-process SVG of each fixture, made before anything in this process has drawn text:
    // libemf2svg shuts fontconfig down after each file.
    std::map<QString, metafile::Svg> m_svg;
};

void TestMetafileHelper::initTestCase()
{
    QVERIFY(!MetafileHelper::standard().program.isEmpty());
    // A wrong fixture path would list no files and leave the comparison tests with nothing to
    // compare.
    QVERIFY(metafileFixtures().size() >= 10);
    // Keep this conversion here: Qt Test runs initTestCase() before the other tests, so no
    // drawSvg() call has come before it.
    for (const QString& name : metafileFixtures()) {
        const QByteArray data = readFile(image(name));
        m_svg[name] = formatOf(name) == ImageFormat::Wmf ? metafile::wmfToSvg(data)
                                                         : metafile::emfToSvg(data);
    }
}

QString TestMetafileHelper::standIn(const QString& body)
{
    return test::writeStandInHelper(m_dir, body);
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
    const QImage helper = renderMetafile(formatOf(name), readFile(image(name))).image;
    QVERIFY(!helper.isNull());
    QCOMPARE(helper.size(), inProcess.size());
    QCOMPARE(helper.format(), inProcess.format());
    QVERIFY2(helper == inProcess, "the helper's picture differs from drawing in the process");
}

void TestMetafileHelper::standInAnswerIsTaken()
{
    MetafileHelper helper;
    helper.program = standIn(u"cat >/dev/null\n"_s + QLatin1String(kOnePixel));
    const RenderedMetafile picture = renderMetafile(ImageFormat::Emf, "any bytes", helper);
    QCOMPARE(picture.image.size(), QSize(1, 1));
    QCOMPARE(picture.fullSize, QSize(1, 1));
    QCOMPARE(picture.image.pixel(0, 0), qRgb(255, 0, 0));
    QCOMPARE(renderMetafile(ImageFormat::Wmf, "any bytes", helper).image.size(), QSize(1, 1));
    helper.pictureBudgetBytes = 3;
    QVERIFY2(renderMetafile(ImageFormat::Wmf, "any bytes", helper).image.isNull(),
             "a picture beyond the budget is refused");
    QVERIFY2(renderMetafile(ImageFormat::Png, "any bytes", helper).image.isNull(),
             "only metafiles go to the helper");
    helper.program.clear();
    QVERIFY(renderMetafile(ImageFormat::Emf, "any bytes", helper).image.isNull());
}

void TestMetafileHelper::failingHelperGivesNoPicture_data()
{
    QTest::addColumn<QString>("body");
    const QString onePixel = QLatin1String(kOnePixel);
    const QString header2x2 =
        uR"(printf 'LMXMETA2\002\000\000\000\002\000\000\000\002\000\000\000\002\000\000\000')"_s;
    QTest::addRow("no such program") << QString();
    QTest::addRow("crashes") << u"kill -SEGV $$"_s;
    QTest::addRow("aborts after a whole answer") << onePixel + u"\nkill -ABRT $$"_s;
    QTest::addRow("hangs without reading") << u"exec sleep 60"_s;
    QTest::addRow("hangs after the header") << header2x2 + u"\nexec sleep 60"_s;
    QTest::addRow("fails without an answer") << u"cat >/dev/null; exit 1"_s;
    QTest::addRow("fails after a whole answer") << onePixel + u"\nexit 3"_s;
    QTest::addRow("succeeds without an answer") << u"exit 0"_s;
    QTest::addRow("answer cut short") << header2x2 + uR"(; printf '\377\377\377')"_s;
    QTest::addRow("answer too long") << onePixel + uR"(; printf '\000')"_s;
    QTest::addRow("endless answer") << header2x2 + u"; exec cat /dev/zero"_s;
    QTest::addRow("answer of the earlier protocol")
        << uR"(printf 'LMXMETA1\001\000\000\000\001\000\000\000\000\000\377\377')"_s;
    QTest::addRow("zero width")
        << uR"(printf 'LMXMETA2\000\000\000\000\001\000\000\000\001\000\000\000\001\000\000\000')"_s;
    QTest::addRow("no own size")
        << uR"(printf 'LMXMETA2\001\000\000\000\001\000\000\000\000\000\000\000\001\000\000\000')"_s;
    QTest::addRow("side beyond the limit")
        << uR"(printf 'LMXMETA2\001\100\000\000\001\000\000\000\001\100\000\000\001\000\000\000'; exec cat /dev/zero)"_s;
}

void TestMetafileHelper::failingHelperGivesNoPicture()
{
    QFETCH(QString, body);
    MetafileHelper helper;
    helper.program = body.isNull() ? m_dir.filePath(u"no-such-helper"_s) : standIn(body);
    helper.timeLimitMs = 500;
    const QByteArray data = readFile(image(u"emf_pillow_drawing.emf"_s));
    QVERIFY(renderMetafile(ImageFormat::Emf, data, helper).image.isNull());
}

void TestMetafileHelper::helperRefusesBeyondBudget()
{
    // 1122 x 794 pixels: 3,563,472 bytes.
    const QString file = image(u"emf_libuemf_test_mm_text_ref.emf"_s);
    const auto run = [&](const QStringList& args) {
        QProcess helper;
        helper.setStandardInputFile(file);
        helper.setStandardErrorFile(QProcess::nullDevice());
        helper.start(MetafileHelper::standard().program, args);
        helper.waitForFinished(60000);
        return std::pair(helper.exitCode(), helper.readAllStandardOutput().size());
    };
    QCOMPARE(run({u"emf"_s, u"3563471"_s}), std::pair(1, qsizetype(0)));
    QCOMPARE(run({u"emf"_s, u"3563472"_s}), std::pair(0, qsizetype(24 + 3563472)));
    QCOMPARE(run({u"emf"_s, u"many"_s}).first, 2);
}

// A file of a few hundred bytes stating a frame of 12047 x 15591 pixels (751 MB drawn at that
// size): drawn for a cell, the helper stays far below a memory limit that drawing at the stated
// size would break, and the picture still knows the size it states.
void TestMetafileHelper::hugeFrameIsDrawnAtTheSizeAsked()
{
    const QByteArray emf = emfWithFrame(QSize(12047, 15591));
    QVERIFY(emf.size() < 1000);
    MetafileHelper helper = MetafileHelper::standard();
    helper.memoryLimitBytes = qint64(300) << 20;
    const RenderedMetafile cell = renderMetafile(ImageFormat::Emf, emf, helper, 256);
    QCOMPARE(cell.image.size(), QSize(197, 256));
    QCOMPARE(cell.fullSize, QSize(12047, 15591));
    QVERIFY(inkedPixels(cell.image) > 1000);
    QVERIFY2(renderMetafile(ImageFormat::Emf, emf, helper).image.isNull(),
             "drawn at its stated size the picture fits in the same limit");
    // Through the decoder, as the panes and the sheets ask for it.
    const ImageDecoder::Result decoded = ImageDecoder::decodeData(emf, 300);
    QCOMPARE(decoded.image.size(), QSize(231, 300));
    QCOMPARE(decoded.fullSize, QSize(12047, 15591));
}

void TestMetafileHelper::metafileAskedAtItsOwnSizeStaysWithinAScreen_data()
{
    QTest::addColumn<QSize>("stated");
    QTest::addColumn<QSize>("drawn");
    const int limit = budget::kMaxUnaskedMetafileSide;
    QTest::newRow("at the limit") << QSize(limit, 20) << QSize(limit, 20);
    QTest::newRow("one past") << QSize(limit + 1, 20) << QSize(limit, 19);
    QTest::newRow("tall, as far as a stated size may go")
        << QSize(30, metafileprotocol::kMaxSide) << QSize(7, limit);
}

void TestMetafileHelper::metafileAskedAtItsOwnSizeStaysWithinAScreen()
{
    QFETCH(QSize, stated);
    QFETCH(QSize, drawn);
    const ImageDecoder::Result decoded = ImageDecoder::decodeData(emfWithFrame(stated));
    QCOMPARE(decoded.image.size(), drawn);
    QCOMPARE(decoded.fullSize, stated);
}

void TestMetafileHelper::limitsReachTheHelper()
{
    const QString report = m_dir.filePath(u"limits.txt"_s);
    MetafileHelper helper;
    helper.program = standIn(
        u"{ ulimit -c; ulimit -t; ulimit -v; echo \"$ASAN_OPTIONS\"; } > '%1'"_s.arg(report));
    helper.timeLimitMs = 3000;
    helper.memoryLimitBytes = qint64(300) << 20;
    QVERIFY(renderMetafile(ImageFormat::Wmf, "x", helper).image.isNull());
    const QStringList lines = QString::fromUtf8(readFile(report)).split(u'\n');
    QVERIFY2(lines.size() >= 4, qPrintable(lines.join(u'|')));
    QCOMPARE(lines[0], u"0"_s); // no core files of a crashed helper
    QCOMPARE(lines[1], u"5"_s); // a processor-time limit for an orphaned helper
    // The address-space limit, or under the address sanitizer (which needs terabytes of address
    // space) its resident-memory limit.
    QVERIFY2(lines[2] == u"307200"_s ||
                 (lines[2] == u"unlimited"_s && lines[3].contains(u"hard_rss_limit_mb=300"_s)),
             qPrintable(lines.join(u'|')));
}

void TestMetafileHelper::requestsFromSeveralThreads()
{
    QStringList names;
    for (int i = 0; i < 3; ++i)
        names += metafileFixtures();
    QList<QImage> pictures(names.size());
    QImage* const out = pictures.data();
    parallelFor(names.size(), [&](qsizetype i) {
        out[i] = renderMetafile(formatOf(names[i]), readFile(image(names[i]))).image;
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
    // The same document with both zero sizes cut out; the double space and the ";;" mark where
    // they stood. A size of 0 must draw just like no size at all.
    const QByteArray withoutSizes =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="60">)"
        R"(<text x="5" y="20"  font-family="Liberation Sans">Abc</text>)"
        R"(<text x="5" y="50" style="fill:#000000;;font-family:Liberation Sans">Def</text>)"
        R"(<text x="100" y="50" font-size="14">Ghi</text></svg>)";
    // Has to come before the drawing: from here on a matching Qt warning fails the test.
    QTest::failOnWarning(QRegularExpression(u"Point size"_s));
    const QImage quiet = metafile::drawSvg({withSizes, QSize(200, 60)});
    // Only the left 100 columns are counted. The third text starts at x = 100 with a normal size
    // and would otherwise hide the loss of the other two.
    QVERIFY(inkedPixels(quiet.copy(0, 0, 100, 60)) > 20); // the texts are still drawn
    QCOMPARE(quiet, metafile::drawSvg({withoutSizes, QSize(200, 60)}));
}

void TestMetafileHelper::programsDoNotLoadTheLibraries()
{
    const auto libraries = [](const QString& program) {
        const QString out = test::linkedLibraries(program);
        if (out == u"ldd failed"_s)
            return out;
        QStringList found;
        for (const char* name : {"libwmf", "libemf2svg", "libuemf"})
            if (out.contains(QLatin1String(name)))
                found << QLatin1String(name);
        return found.join(u' ');
    };
    QCOMPARE(libraries(MetafileHelper::standard().program), u"libwmf libemf2svg libuemf"_s);
    QCOMPARE(libraries(qEnvironmentVariable("LUMAREX_TOOL")), QString());
    QCOMPARE(libraries(QStringLiteral(LUMAREX_PROGRAM_PATH)), QString());
}

// A GUI application is needed because the comparison pictures are drawn in this process, text
// included, and Qt's fonts depend on one.
QTEST_MAIN(TestMetafileHelper)
#include "tst_imaging_metafilehelper.moc"
