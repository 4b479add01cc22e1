// The web gallery as files: its pages' markup, and the pictures a second run makes again.
#include "printing/GalleryContent.h"
#include "printing/GalleryHtml.h"
#include "printing/GalleryManifest.h"
#include "printing/GalleryWriter.h"
#include "support/ToolRunner.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

using namespace Qt::StringLiterals;
using lmx::GalleryContent;
using lmx::GalleryOptions;
using lmx::GalleryOutcome;

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString text(const QString& path)
{
    return QString::fromUtf8(readAll(path));
}

qsizetype count(const QString& html, const QString& pattern)
{
    qsizetype n = 0;
    for (auto it = QRegularExpression(pattern).globalMatch(html); it.hasNext(); it.next())
        ++n;
    return n;
}

QString firstCapture(const QString& html, const QString& pattern)
{
    return QRegularExpression(pattern).match(html).captured(1);
}

// A record of the set: name, two user fields, the picture.
std::array<QString, lmx::kFieldCount> record(const QString& name, const QString& user1,
                                             const QString& picture)
{
    std::array<QString, lmx::kFieldCount> f;
    f[lmx::FieldName] = name;
    f[1] = user1;
    f[2] = u"second of "_s + name;
    f[lmx::FieldImageFile] = picture;
    return f;
}

// The names of the files under dir/sub.
QStringList filesIn(const QString& dir, const QString& sub)
{
    return QDir(QDir(dir).filePath(sub)).entryList(QDir::Files, QDir::Name);
}

} // namespace

class TestGallery : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    lmx::SetSettings m_settings = lmx::SetSettings::builtinDefaults();

    QString picture(const QString& name, int width, int height, QColor colour)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = m_dir.filePath(u"pics/"_s + name);
        return image.save(path) ? path : QString();
    }

    GalleryContent content(const QList<std::array<QString, lmx::kFieldCount>>& records)
    {
        lmx::CRecordTable table;
        for (const auto& r : records)
            table.appendFields(r);
        return GalleryContent::of(m_settings, table, m_dir.filePath(u"set.lmx"_s));
    }

    // Five pictures, one of them not decodable, one record without a picture.
    GalleryContent fivePictures()
    {
        QList<std::array<QString, lmx::kFieldCount>> records;
        for (int i = 1; i <= 4; ++i)
            records.append(
                record(u"p%1"_s.arg(i), u"field %1"_s.arg(i),
                       picture(u"p%1.jpg"_s.arg(i), 1200, 800, QColor::fromHsv(i * 60, 200, 200))));
        QFile broken(m_dir.filePath(u"pics/broken.jpg"_s));
        if (broken.open(QIODevice::WriteOnly))
            broken.write("not a picture");
        broken.close();
        records.append(record(u"broken"_s, u"b"_s, broken.fileName()));
        records.append(record(u"nothing"_s, u"n"_s, QString()));
        return content(records);
    }

    static GalleryOptions small()
    {
        GalleryOptions o;
        o.longestSide = GalleryOptions::kMinLongestSide;
        return o;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir(m_dir.path()).mkdir(u"pics"_s));
    }

    void init() { m_settings = lmx::SetSettings::builtinDefaults(); }

    // A field holding markup shows as its text wherever the pages put it.
    void fieldsAreTextEverywhere()
    {
        const QString hostile = u"<script>alert('x')</script> & \"q\""_s;
        m_settings.set(lmx::selName(1), u"<b>Автор</b>"_s);
        const GalleryContent c =
            content({record(hostile, hostile, picture(u"h.png"_s, 50, 40, Qt::red)),
                     record(u"next"_s, u"n"_s, QString())});
        const QList<lmx::GalleryPicture> pictures{{u"pages/1.html"_s, u"images/a.jpg"_s,
                                                   u"thumbs/a-s.jpg"_s, u"thumbs/a-l.jpg"_s,
                                                   QSize(50, 40), QSize(50, 40), QSize(50, 40)},
                                                  {u"pages/2.html"_s, {}, {}, {}, {}, {}, {}}};
        const QString title = u"<i>Title</i>"_s;
        for (const QString& html :
             {QString::fromUtf8(lmx::galleryIndexPage(c, title, pictures)),
              QString::fromUtf8(lmx::galleryPicturePage(c, title, pictures, 0)),
              QString::fromUtf8(lmx::galleryPicturePage(c, title, pictures, 1))}) {
            // Our own script element is the only one, and no markup of a field survives.
            QCOMPARE(count(html, u"<script"_s), 1);
            QVERIFY2(!html.contains(u"<b>"_s) && !html.contains(u"<i>"_s), qPrintable(html));
            QVERIFY(html.contains(u"&lt;i&gt;Title&lt;/i&gt;"_s));
            // Every attribute value is closed where it should be: quotes and apostrophes inside
            // a value are escaped, so each tag's attributes parse as name="value" pairs.
            QCOMPARE(count(html, u"=\"[^\"]*'[^\"]*\""_s), 0);
        }
        const QString index = QString::fromUtf8(lmx::galleryIndexPage(c, title, pictures));
        QVERIFY(index.contains(
            u"&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;q&quot;"_s));
        QVERIFY(index.contains(u"&lt;b&gt;Автор&lt;/b&gt;"_s));
    }

    // The index: a figure per record in the set's order, thumbnails in two sizes loaded lazily,
    // alt texts from the name and the fields shown with the set's names for them, landmarks.
    void indexPage()
    {
        m_settings.set(lmx::selName(1), u"Автор"_s);
        m_settings.set(lmx::viewField(2), 0); // field 3 is not shown under the thumbnails
        const QString out = m_dir.filePath(u"index-page"_s);
        const GalleryContent c = fivePictures();
        const GalleryOutcome done = lmx::writeGallery(c, small(), out);
        QCOMPARE(done.status, GalleryOutcome::Status::Done);
        QCOMPARE(done.made, 4);
        QCOMPARE(done.withoutPicture, 2);

        const QString html = text(out + u"/index.html"_s);
        QCOMPARE(count(html, u"<figure "_s), 6);
        QVERIFY2(!html.contains(m_dir.path()), "no folder of this disk is published");
        QCOMPARE(count(html, u"<img "_s), 4);
        QCOMPARE(count(html, u"<img [^>]*loading=\"lazy\""_s), 4);
        QCOMPARE(count(html, u"<img [^>]*srcset=\"thumbs/[0-9a-f]+-s\\.jpg 320w, "
                             u"thumbs/[0-9a-f]+-l\\.jpg 640w\""_s),
                 4);
        QCOMPARE(count(html, u"Нет изображения"_s), 2);
        const QStringList order = [&] {
            QStringList names;
            for (auto it = QRegularExpression(u"<span class=\"name\">([^<]*)<"_s).globalMatch(html);
                 it.hasNext();)
                names.append(it.next().captured(1));
            return names;
        }();
        QCOMPARE(order,
                 (QStringList{u"p1"_s, u"p2"_s, u"p3"_s, u"p4"_s, u"broken"_s, u"nothing"_s}));
        QCOMPARE(firstCapture(html, u"<img [^>]*alt=\"([^\"]*)\""_s), u"p1; Автор: field 1"_s);
        QVERIFY(html.contains(u"<span class=\"key\">Автор:</span> field 1"_s));
        QVERIFY2(!html.contains(u"second of p1</span>"_s), "field 3 is not shown");
        for (const QString& landmark : {u"<header>"_s, u"<main"_s, u"role=\"search\""_s,
                                        u"<label for=\"search\">"_s, u"<html lang=\"ru\">"_s})
            QVERIFY2(html.contains(landmark), qPrintable(landmark));

        // Every picture named by a page is there, at the size the page gives it.
        for (auto it =
                 QRegularExpression(u"src=\"([^\"]+)\"[^>]* width=\"(\\d+)\" height=\"(\\d+)\""_s)
                     .globalMatch(html);
             it.hasNext();) {
            const auto m = it.next();
            const QImage image(out + u'/' + m.captured(1));
            QCOMPARE(image.size(), QSize(m.captured(2).toInt(), m.captured(3).toInt()));
        }
        QCOMPARE(QImageReader(out + u"/images/"_s + filesIn(out, u"images"_s).first()).size(),
                 QSize(640, 426));
    }

    // A picture's page: all fields with their names, the picture at the web size, the
    // neighbours as prev/next links and the way back to its figure.
    void picturePages_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("prev");
        QTest::addColumn<QString>("next");
        QTest::newRow("first") << 1 << QString() << u"2.html"_s;
        QTest::newRow("middle") << 3 << u"2.html"_s << u"4.html"_s;
        QTest::newRow("last") << 6 << u"5.html"_s << QString();
    }

    void picturePages()
    {
        QFETCH(int, page);
        QFETCH(QString, prev);
        QFETCH(QString, next);
        const QString out = m_dir.filePath(u"picture-pages"_s);
        QCOMPARE(lmx::writeGallery(fivePictures(), small(), out).status,
                 GalleryOutcome::Status::Done);
        QCOMPARE(filesIn(out, u"pages"_s).size(), 6);
        const QString html = text(out + u"/pages/%1.html"_s.arg(page));
        QCOMPARE(firstCapture(html, u"<a rel=\"prev\" href=\"([^\"]*)\""_s), prev);
        QCOMPARE(firstCapture(html, u"<a rel=\"next\" href=\"([^\"]*)\""_s), next);
        QCOMPARE(firstCapture(html, u"<a rel=\"up\" href=\"([^\"]*)\""_s),
                 u"../index.html#r%1"_s.arg(page));
        QCOMPARE(count(html, u"<dt>"_s), lmx::kFieldCount);
        QVERIFY(html.contains(u"<nav aria-label="_s));
        // Pages are published: they name a picture's file, never the folders it lies in here.
        QVERIFY2(!html.contains(m_dir.path()), qPrintable(html));
        if (page <= 4)
            QVERIFY(html.contains(u"</dt><dd>p%1.jpg</dd>"_s.arg(page)));
        if (page == 1) {
            const QString src = firstCapture(html, u"<img src=\"\\.\\./([^\"]*)\""_s);
            QCOMPARE(QImage(out + u'/' + src).size(), QSize(640, 426));
            QVERIFY(html.contains(u"<dt>Поле 1</dt><dd>field 1</dd>"_s));
        }
    }

    void title_data()
    {
        QTest::addColumn<bool>("headerOn");
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("expected");
        QTest::newRow("header printed") << true << QString() << u"Отпуск 2024"_s;
        QTest::newRow("no header: the set file") << false << QString() << u"set"_s;
        QTest::newRow("given") << true << u"Мой"_s << u"Мой"_s;
    }

    void title()
    {
        QFETCH(bool, headerOn);
        QFETCH(QString, given);
        QFETCH(QString, expected);
        m_settings.set(lmx::IntSetting::giPrAdv1, headerOn ? 1 : 0);
        m_settings.set(lmx::StrSetting::gsPrAdv1, u"Отпуск 2024"_s);
        const QString out = m_dir.filePath(u"title"_s);
        GalleryOptions options = small();
        options.title = given;
        QCOMPARE(lmx::writeGallery(content({record(u"a"_s, {}, {})}), options, out).status,
                 GalleryOutcome::Status::Done);
        QCOMPARE(firstCapture(text(out + u"/index.html"_s), u"<h1>([^<]*)</h1>"_s), expected);
    }

    // JPEG has no transparency: a transparent picture shows on white, as on the page.
    void transparencyOnWhite()
    {
        QImage image(100, 100, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        const QString path = m_dir.filePath(u"pics/clear.png"_s);
        QVERIFY(image.save(path));
        const QString out = m_dir.filePath(u"clear"_s);
        QCOMPARE(lmx::writeGallery(content({record(u"c"_s, {}, path)}), small(), out).made, 1);
        const QImage made(out + u"/images/"_s + filesIn(out, u"images"_s).first());
        QVERIFY2(qGray(made.pixel(50, 50)) > 240,
                 qPrintable(QString::number(made.pixel(50, 50), 16)));
    }

    // A second run makes only what changed; what the set no longer shows goes.
    void secondRunRedoesOnlyChanges()
    {
        const QString out = m_dir.filePath(u"again"_s);
        GalleryContent c = fivePictures();
        QCOMPARE(lmx::writeGallery(c, small(), out).made, 4);

        GalleryOutcome again = lmx::writeGallery(c, small(), out);
        QCOMPARE(again.status, GalleryOutcome::Status::Done);
        QCOMPARE(again.made, 0);
        QCOMPARE(again.kept, 4);

        // Another picture in the file of p2; p4 leaves the set.
        const QString p2 = picture(u"p2.jpg"_s, 900, 900, Qt::blue);
        c.records.removeAt(3);
        again = lmx::writeGallery(c, small(), out);
        QCOMPARE(again.made, 1);
        QCOMPARE(again.kept, 2);
        QCOMPARE(filesIn(out, u"images"_s).size(), 3);
        QCOMPARE(filesIn(out, u"thumbs"_s).size(), 6);
        QCOMPARE(filesIn(out, u"pages"_s).size(), 5);
        QCOMPARE(count(text(out + u"/index.html"_s), u"<figure "_s), 5);
        QCOMPARE(count(text(out + u"/index.html"_s), u"width=\"320\" height=\"320\""_s), 1);
        QVERIFY(text(out + u"/pages/2.html"_s).contains(u"width=\"640\" height=\"640\""_s));

        // Other options make every picture again; a lost file of one is made again.
        GalleryOptions larger = small();
        larger.longestSide = 1000;
        QCOMPARE(lmx::writeGallery(c, larger, out).made, 3);
        QVERIFY(QFile::remove(out + u"/images/"_s + filesIn(out, u"images"_s).first()));
        again = lmx::writeGallery(c, larger, out);
        QCOMPARE(again.made, 1);
        QCOMPARE(again.kept, 2);
        QCOMPARE(filesIn(out, u"images"_s).size(), 3);
    }

    // Cancelled after the first pictures: the pages of the run before stay as they were, and
    // the next run makes only the pictures still missing.
    void cancelledRunLeavesTheOldGallery()
    {
        QList<std::array<QString, lmx::kFieldCount>> records;
        for (int i = 0; i < 24; ++i)
            records.append(
                record(u"c%1"_s.arg(i), {},
                       picture(u"c%1.png"_s.arg(i), 700, 500, QColor::fromHsv(i * 15, 100, 255))));
        const QString out = m_dir.filePath(u"cancelled"_s);
        QCOMPARE(lmx::writeGallery(content(records.mid(0, 2)), small(), out).made, 2);
        const QByteArray index = readAll(out + u"/index.html"_s);

        std::atomic<int> calls{0};
        const GalleryOutcome cancelled =
            lmx::writeGallery(content(records), small(), out,
                              [&](qsizetype done, qsizetype) { return ++calls < 2 || done == 0; });
        QCOMPARE(cancelled.status, GalleryOutcome::Status::Cancelled);
        QVERIFY2(cancelled.made < 22, qPrintable(QString::number(cancelled.made)));
        QCOMPARE(readAll(out + u"/index.html"_s), index);
        QCOMPARE(filesIn(out, u"pages"_s), (QStringList{u"1.html"_s, u"2.html"_s}));
        for (const QString& page : filesIn(out, u"pages"_s)) {
            const QString html = text(out + u"/pages/"_s + page);
            const QString src = firstCapture(html, u"<img src=\"\\.\\./([^\"]*)\""_s);
            QVERIFY2(QFile::exists(out + u'/' + src), qPrintable(src));
        }

        const GalleryOutcome rest = lmx::writeGallery(content(records), small(), out);
        QCOMPARE(rest.status, GalleryOutcome::Status::Done);
        QCOMPARE(rest.kept, 2 + cancelled.made);
        QCOMPARE(rest.made, 22 - cancelled.made);
    }

    // The user's Cancel while the last picture is made, or while the pages are written, is a
    // Cancel: no index, and the pictures made are kept for the next run.
    void cancelAtTheEnd_data()
    {
        QTest::addColumn<int>("answersBeforeCancel");
        QTest::newRow("at the last picture") << 2; // (0, 2), (1, 2), then (2, 2)
        QTest::newRow("while pages are written") << 3;
    }

    void cancelAtTheEnd()
    {
        QFETCH(int, answersBeforeCancel);
        const QString out = m_dir.filePath(u"cancel-%1"_s.arg(answersBeforeCancel));
        const GalleryContent c =
            content({record(u"x"_s, {}, picture(u"x.png"_s, 40, 30, Qt::cyan)),
                     record(u"y"_s, {}, picture(u"y.png"_s, 30, 40, Qt::magenta))});
        int answers = 0;
        const GalleryOutcome outcome =
            lmx::writeGallery(c, small(), out, [&](qsizetype, qsizetype) {
                return ++answers <= answersBeforeCancel;
            });
        QCOMPARE(outcome.status, GalleryOutcome::Status::Cancelled);
        QVERIFY(!QFile::exists(out + u"/index.html"_s));
        QCOMPARE(lmx::writeGallery(c, small(), out).kept, 2);
    }

    // A folder that cannot be made, or a manifest that does not make sense.
    void failuresAndDamagedManifest()
    {
        QFile file(m_dir.filePath(u"a-file"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const GalleryContent c = fivePictures();
        const GalleryOutcome failed =
            lmx::writeGallery(c, small(), file.fileName() + u"/gallery"_s);
        QCOMPARE(failed.status, GalleryOutcome::Status::Failed);
        QVERIFY2(failed.error.contains(file.fileName()), qPrintable(failed.error));

        const QString out = m_dir.filePath(u"damaged"_s);
        QVERIFY(QDir().mkpath(out));
        for (const QByteArray& manifest :
             {QByteArray("{\"version\":1,\"pictures\":{\"../../x\":{\"source\":\"a\"}}}"),
              QByteArray("{\"version\":1,\"pictures\":{\"0123456789abcdef01234567\":"
                         "{\"source\":\"a\",\"size\":1e300,\"settings\":\"s\"}}}"),
              QByteArray("{\"version\":1,\"pictures\":[1,2]}"), QByteArray("\xff\xfe garbage")}) {
            QFile m(out + u'/' + lmx::GalleryManifest::fileName());
            QVERIFY(m.open(QIODevice::WriteOnly | QIODevice::Truncate));
            m.write(manifest);
            m.close();
            QVERIFY(lmx::GalleryManifest::read(out).entries.isEmpty());
            QCOMPARE(lmx::writeGallery(c, small(), out).made, 4);
        }
    }

    // The command line: its arguments, and the counts it prints.
    void tool_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("out");
        QTest::newRow("defaults") << QStringList() << 0
                                  << QByteArray("3 records, pictures made 1, kept 0, records "
                                                "without a picture 2\n");
        QTest::newRow("title and side")
            << QStringList{u"--title"_s, u"<T>"_s, u"--side"_s, u"700"_s} << 0 << QByteArray();
        QTest::newRow("webp") << QStringList{u"--format"_s, u"webp"_s} << 0 << QByteArray();
        QTest::newRow("side too small") << QStringList{u"--side"_s, u"100"_s} << 1 << QByteArray();
        QTest::newRow("side not a number") << QStringList{u"--side"_s, u"x"_s} << 1 << QByteArray();
        QTest::newRow("unknown format")
            << QStringList{u"--format"_s, u"gif"_s} << 2 << QByteArray();
        QTest::newRow("no value") << QStringList{u"--title"_s} << 2 << QByteArray();
        QTest::newRow("unknown option") << QStringList{u"--fast"_s} << 2 << QByteArray();
    }

    void tool()
    {
        QFETCH(QStringList, options);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, out);
        const QString json = m_dir.filePath(u"tool.json"_s);
        QFile f(json);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(R"({"records": [["a", "", "", "", "", "", "", "", "", "", "", "", "pics/t.jpg"],
                               ["b", "", "", "", "", "", "", "", "", "", "", "", "missing.jpg"],
                               ["c", "", "", "", "", "", "", "", "", "", "", "", ""]]})");
        f.close();
        picture(u"t.jpg"_s, 800, 600, Qt::green);
        const QString set = m_dir.filePath(u"tool.lmx"_s);
        QCOMPARE(lmx::test::runTool({u"make"_s, json, set}).exitCode, 0);
        const QString folder =
            m_dir.filePath(u"tool-%1"_s.arg(QString::fromUtf8(QTest::currentDataTag())));
        const lmx::test::ToolRun run =
            lmx::test::runTool(QStringList{u"gallery"_s, set, folder} + options);
        QCOMPARE(run.exitCode, exitCode);
        if (!out.isEmpty())
            QCOMPARE(run.out, out);
        if (exitCode != 0) {
            QVERIFY(!run.err.isEmpty());
            QVERIFY(!QFile::exists(folder + u"/index.html"_s));
            return;
        }
        const QString html = text(folder + u"/index.html"_s);
        QCOMPARE(count(html, u"<figure "_s), 3);
        if (options.contains(u"--title"_s))
            QCOMPARE(firstCapture(html, u"<h1>([^<]*)</h1>"_s), u"&lt;T&gt;"_s);
        const QString page = text(folder + u"/pages/1.html"_s);
        const QString src = firstCapture(page, u"<img src=\"\\.\\./([^\"]*)\""_s);
        QCOMPARE(QImage(folder + u'/' + src).size(),
                 options.contains(u"700"_s) ? QSize(700, 525) : QSize(800, 600));
        QCOMPARE(src.endsWith(u".webp"_s), options.contains(u"webp"_s));
    }
};

QTEST_GUILESS_MAIN(TestGallery)
#include "tst_printing_gallery.moc"
