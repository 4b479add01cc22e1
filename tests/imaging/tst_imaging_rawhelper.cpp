#include "imaging/ImageDecoder.h"
#include "imaging/ImageFormat.h"
#include "imaging/RawPreview.h"
#include "support/LinkedLibraries.h"

#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace lmx;

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestRawHelper : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A file on which LibRaw's parser reads at a wild address: the helper dies, the picture has
    // no preview, and this process goes on.
    void aCrashOfLibRawIsOnePictureWithoutPreview()
    {
        const QByteArray crafted =
            bytesOf(QStringLiteral(LUMAREX_SOURCE_DIR) + u"/fuzz/imaging/corpus-raw-preview/"
                                                         u"libraw-parse-tiff-ifd-segv"_s);
        QVERIFY(!crafted.isEmpty());
        QCOMPARE(detectImageFormat(crafted), ImageFormat::CameraRaw);
        QVERIFY(!RawPreview::read(crafted, 64 << 20));
        QVERIFY(!ImageDecoder::decodeData(crafted, 160).ok());
        // And a real file's preview still comes through the helper.
        const QByteArray dng =
            bytesOf(QStringLiteral(LUMAREX_SOURCE_DIR) +
                    u"/tests/fixtures/formats/dng_thumbnail_orientation_6.dng"_s);
        QVERIFY(!dng.isEmpty());
        const std::optional<RawPreview> preview = RawPreview::read(dng, 64 << 20);
        QVERIFY(preview);
        QCOMPARE(preview->orientation, 6);
    }

    // LibRaw is loaded by the helper alone.
    void onlyTheHelperLoadsLibRaw()
    {
        const QString helper = qEnvironmentVariable("LUMAREX_RAW_HELPER");
        QVERIFY(!helper.isEmpty());
        QVERIFY(test::linkedLibraries(helper).contains(u"libraw"_s));
        for (const QString& program :
             {qEnvironmentVariable("LUMAREX_TOOL"), QStringLiteral(LUMAREX_PROGRAM_PATH)}) {
            const QString libraries = test::linkedLibraries(program);
            QVERIFY2(!libraries.startsWith(u"ldd failed"_s), qPrintable(program));
            QVERIFY2(!libraries.contains(u"libraw"_s), qPrintable(program));
        }
    }
};

QTEST_GUILESS_MAIN(TestRawHelper)
#include "tst_imaging_rawhelper.moc"
