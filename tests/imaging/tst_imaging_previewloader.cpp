// The dialogs' preview decodes: off the user-interface thread, at the size asked for, only the
// latest request handed out.
#include "imaging/PreviewLoader.h"
#include "support/PictureDecoderDouble.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace lmx;
using namespace Qt::StringLiterals;

class TestPreviewLoader : public QObject
{
    Q_OBJECT

    std::optional<test::PictureDecoderDouble> m_decoder;
    // One directory serves the whole run, so tests that write files here need names of their own.
    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    void init() { m_decoder.emplace(); }
    void cleanup() { m_decoder.reset(); }

    void latestRequestWinsWhileADecodeRuns()
    {
        PreviewLoader loader;
        QSignalSpy spy(&loader, &PreviewLoader::loaded);
        m_decoder->hold(u"400x100.jpg"_s);
        loader.load(path(u"400x100.jpg"_s), 200);
        QVERIFY(m_decoder->waitUntilHeld(5000));
        // A key held down: three more selections while the first picture decodes.
        loader.load(path(u"100x400.jpg"_s), 200);
        loader.load(path(u"bad.jpg"_s), 200);
        loader.load(path(u"300x300.jpg"_s), 200);
        QVERIFY(loader.isLoading());
        m_decoder->release();
        QTRY_VERIFY(!loader.isLoading());
        QVERIFY(loader.waitForDecodes(5000));
        QCoreApplication::processEvents(); // a stale result would be delivered by now
        QCOMPARE(spy.size(), 1);
        const auto image = spy.at(0).at(0).value<DecodedImage>();
        QCOMPARE(QSize(image.width(), image.height()), QSize(300, 300));
        QCOMPARE(image.image().size(), QSize(200, 200));
        // The passed-over selections were never decoded, and nothing ran on this thread.
        QCOMPARE(m_decoder->names(), (QStringList{u"400x100.jpg"_s, u"300x300.jpg"_s}));
        for (const auto& call : m_decoder->calls()) {
            QVERIFY2(!call.onUiThread, qPrintable(call.name));
            QCOMPARE(call.side, 200);
        }
    }

    void cancelledRequestIsNeverHandedOut()
    {
        PreviewLoader loader;
        QSignalSpy spy(&loader, &PreviewLoader::loaded);
        m_decoder->hold(u"400x100.jpg"_s);
        loader.load(path(u"400x100.jpg"_s), 200);
        QVERIFY(m_decoder->waitUntilHeld(5000));
        loader.cancel();
        QVERIFY(!loader.isLoading());
        m_decoder->release();
        QVERIFY(loader.waitForDecodes(5000));
        QCoreApplication::processEvents();
        QCOMPARE(spy.size(), 0);
        // The next request is served as usual.
        loader.load(path(u"10x20.jpg"_s), 200);
        QTRY_COMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).value<DecodedImage>().height(), 20);
    }

    void destroyedWhileDecodingDropsTheResult()
    {
        int delivered = 0;
        QObject context;
        {
            PreviewLoader loader;
            connect(&loader, &PreviewLoader::loaded, &context, [&delivered] { ++delivered; });
            m_decoder->hold(u"400x100.jpg"_s);
            loader.load(path(u"400x100.jpg"_s), 200);
            QVERIFY(m_decoder->waitUntilHeld(5000));
        }
        m_decoder->release();
        QVERIFY(Executor::waitForLetGo(5000));
        QCoreApplication::processEvents();
        QCOMPARE(delivered, 0);
        QCOMPARE(m_decoder->names(), QStringList{u"400x100.jpg"_s});
    }

    void failuresComeBackEmpty_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("undecodable") << u"bad.jpg"_s;
        QTest::newRow("no path") << QString();
    }

    void failuresComeBackEmpty()
    {
        QFETCH(QString, name);
        PreviewLoader loader;
        QSignalSpy spy(&loader, &PreviewLoader::loaded);
        // An empty name must bypass path(), which would turn it into the directory's own path.
        loader.load(name.isEmpty() ? QString() : path(name), 200);
        // A failure is announced by the same signal, with an empty image and "-" as its size text.
        QTRY_COMPARE(spy.size(), 1);
        QVERIFY(spy.at(0).at(0).value<DecodedImage>().isEmpty());
        QCOMPARE(spy.at(0).at(1).value<FileFactTexts>().size, u"-"_s);
    }

    void realDecoderHoldsThePictureReduced()
    {
        // With the double gone the real decoder runs. The later reset() in cleanup() then finds an
        // empty optional, which is harmless.
        m_decoder.reset();
        QImage picture(1200, 600, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        const QString file = path(u"wide.png"_s);
        QVERIFY(picture.save(file));
        QFile garbage(path(u"garbage.jpg"_s));
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write("\xff\xd8\xff\xe0 not really a JPEG");
        garbage.close();

        PreviewLoader loader;
        QSignalSpy spy(&loader, &PreviewLoader::loaded);
        loader.load(file, 400);
        QTRY_COMPARE(spy.size(), 1);
        const auto image = spy.at(0).at(0).value<DecodedImage>();
        QCOMPARE(QSize(image.width(), image.height()), QSize(1200, 600));
        // 1200 by 600 fitted to 400 is divided by three, giving 400 by 200, while the size text
        // keeps the full measures.
        QCOMPARE(image.image().size(), QSize(400, 200));
        QCOMPARE(spy.at(0).at(1).value<FileFactTexts>().size, u"1200 на 600 пикселей"_s);

        loader.load(garbage.fileName(), 400);
        QTRY_COMPARE(spy.size(), 2);
        QVERIFY(spy.at(1).at(0).value<DecodedImage>().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPreviewLoader)
#include "tst_imaging_previewloader.moc"
