// lumarex-tool pdf end to end: the sheets read back from the PDF with poppler's pdftotext.
#include "support/PdfInfo.h"
#include "support/ToolRunner.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// One word of pdftotext's output, its page counted from 1. The zero defaults matter, because a
// lookup past the end of the list yields such a Word with page 0 and empty text.
struct Word
{
    int page = 0;
    double x = 0;
    double y = 0;
    QString text;
};

// The words of every page with their top-left corners in points.
QList<Word> readWords(const QString& pdf, int* pages)
{
    // With "-" as the output name pdftotext writes to standard output, so no second file is
    // needed. When the program is absent, slow or fails, the list is empty and *pages stays
    // untouched, so callers set their counter to 0 first.
    QProcess p;
    p.start(u"pdftotext"_s, {u"-bbox"_s, pdf, u"-"_s});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    // Either a page's opening tag or a whole word matches, in document order. The three groups
    // stay empty for a page tag, which is why the loop looks at the start of the match first.
    static const QRegularExpression item(
        uR"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)"[^>]*>([^<]*)</word>)re"_s);
    QList<Word> words;
    int page = 0;
    // A word belongs to the last page tag passed, so the counter is raised before the words of
    // that page are stored and ends as the number of pages.
    for (auto it = item.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(u"<page"))
            ++page;
        else
            words.append({page, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3)});
    }
    *pages = page;
    return words;
}

// Builds the 13 values of a record in column order: the file name, two user fields, nine empty
// columns (3 to 11) and the picture's path in column 12.
QJsonArray record(int i, const QString& picture)
{
    QJsonArray r{u"img%1.jpg"_s.arg(i), u"a%1"_s.arg(i), u"b%1"_s.arg(i)};
    for (int f = 3; f < 12; ++f)
        r.append(QString());
    r.append(picture);
    return r;
}

} // namespace

class TestPdfTool : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // A set of `count` records, all but the second showing pic.jpg through a relative path.
    QString makeSet(const QString& name, int count, const QJsonObject& settings)
    {
        QJsonArray records;
        for (int i = 1; i <= count; ++i)
            records.append(record(i, i == 2 ? u"gone.jpg"_s : u"pics\\pic.jpg"_s));
        QFile json(m_dir.filePath(name + u".json"_s));
        // An empty name reports failure to the caller. QVERIFY cannot be used here, since it
        // leaves the function with a plain return.
        if (!json.open(QIODevice::WriteOnly))
            return {};
        json.write(QJsonDocument(QJsonObject{{u"settings"_s, settings}, {u"records"_s, records}})
                       .toJson());
        // Closing flushes the JSON to disk before another process reads it.
        json.close();
        const QString set = m_dir.filePath(name + u".lmx"_s);
        if (lmx::test::runTool({u"make"_s, json.fileName(), set}).exitCode != 0)
            return {};
        return set;
    }

    // Starts the program named by LUMAREX_TOOL with m_dir as its working directory. After a
    // timeout or a crash the result keeps the values ToolRun is constructed with.
    lmx::test::ToolRun pdf(const QStringList& args)
    {
        // Relative picture paths resolve against the tool's current directory.
        QProcess p;
        p.setWorkingDirectory(m_dir.path());
        p.start(qEnvironmentVariable("LUMAREX_TOOL"), QStringList{u"pdf"_s} + args);
        lmx::test::ToolRun r;
        if (p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit) {
            r.exitCode = p.exitCode();
            r.out = p.readAllStandardOutput();
            r.err = p.readAllStandardError();
        }
        return r;
    }

private Q_SLOTS:
    // Runs once before the tests. The folder must exist before the copy, because QFile::copy does
    // not create directories.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir(m_dir.path()).mkdir(u"pics"_s));
        QVERIFY(QFile::copy(qEnvironmentVariable("LUMAREX_FIXTURES") +
                                u"/images/jpeg_rgb_640x480.jpg"_s,
                            m_dir.filePath(u"pics/pic.jpg"_s)));
    }

    // The origin centres an area of 780 x 1080 on A4 of 826.77 x 1169.29 units: (826.77 - 780) / 2
    // = 23.385 and (1169.29 - 1080) / 2 = 44.645, swapped for landscape. The text starts below the
    // square, 11 + 173 = 184, and the next cell is q + 10 further right, 29 + 183 = 212.
    void sheetsAtTheirPositions_data()
    {
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<QPointF>("origin"); // the printable area on A4, in units
        QTest::addColumn<QPointF>("firstText");
        QTest::addColumn<QPointF>("missing");
        // Portrait with the footer: q = 173, first cell at (29, 11), the second at x = 212.
        QTest::newRow("portrait") << false << QPointF(23.385, 44.645) << QPointF(29, 184)
                                  << QPointF(212, 11);
        // Landscape: q = 113, first cell at (299, 11), the second at x = 422.
        QTest::newRow("landscape")
            << true << QPointF(44.645, 23.385) << QPointF(299, 124) << QPointF(422, 11);
    }

    void sheetsAtTheirPositions()
    {
        QFETCH(bool, landscape);
        QFETCH(QPointF, origin);
        QFETCH(QPointF, firstText);
        QFETCH(QPointF, missing);
        const QString set = makeSet(u"sheets"_s, 22, QJsonObject{{u"giPrAdv2"_s, 1}});
        QVERIFY(!set.isEmpty());
        const QString out = m_dir.filePath(landscape ? u"l.pdf"_s : u"p.pdf"_s);
        QStringList args{set, out};
        if (landscape)
            args.append(u"--landscape"_s);
        const auto run = pdf(args);
        QVERIFY2(run.exitCode == 0, run.err.constData());

        int pages = 0;
        const QList<Word> words = readWords(out, &pages);
        QCOMPARE(pages, 2);
        QCOMPARE(lmx::test::pdfInfo(out, "Title"), "sheets.lmx");
        QCOMPARE(lmx::test::pdfInfo(out, "Creator"), "Lumarex");
        const auto at = [&](int page, const QString& text, QPointF units) {
            const QPointF expected = (units + origin) * 0.72;
            for (const Word& w : words)
                if (w.page == page && w.text == text && std::abs(w.x - expected.x()) < 0.5 &&
                    std::abs(w.y - expected.y()) < 0.5)
                    return true;
            QString seen;
            for (const Word& w : words)
                if (w.text == text)
                    seen += u"%1: %2,%3; "_s.arg(w.page).arg(w.x).arg(w.y);
            qWarning("%s expected on page %d at %g,%g; seen %s", qPrintable(text), page,
                     expected.x(), expected.y(), qPrintable(seen));
            return false;
        };
        QVERIFY(at(1, u"img1.jpg"_s, firstText));
        QVERIFY(at(1, u"Поле"_s, firstText + QPointF(0, 12)));
        QVERIFY(at(1, u"Нет"_s, missing));
        QVERIFY(at(2, u"img21.jpg"_s, firstText));
        QVERIFY(at(2, u"img22.jpg"_s, QPointF(missing.x(), firstText.y())));
        // The footer's page number, on each page.
        int numbers = 0;
        for (const Word& w : words)
            if (w.text == QString::number(w.page) &&
                w.y > (origin.y() + (landscape ? 700 : 1000)) * 0.72)
                ++numbers;
        QCOMPARE(numbers, 2);
    }

    void failuresAndUsage()
    {
        const QString empty = makeSet(u"empty"_s, 0, {});
        const QString out = m_dir.filePath(u"none.pdf"_s);
        const auto nothing = pdf({empty, out});
        QCOMPARE(nothing.exitCode, 1);
        QVERIFY2(nothing.err.contains("Нет объектов для вывода на печать!"),
                 nothing.err.constData());
        QVERIFY(!QFile::exists(out));

        // An empty set with a header prints one sheet.
        const auto header = pdf({makeSet(u"header"_s, 0, {{u"giPrAdv1"_s, 1}}), out});
        QCOMPARE(header.exitCode, 0);
        int pages = 0;
        const QList<Word> words = readWords(out, &pages);
        QCOMPARE(pages, 1);
        QCOMPARE(words.value(0).text, u"Текст"_s);

        // A file that cannot be written says where and why.
        const QString header1 = makeSet(u"header1"_s, 0, {{u"giPrAdv1"_s, 1}});
        const auto unwritable = pdf({header1, m_dir.filePath(u"no/such/dir/out.pdf"_s)});
        QCOMPARE(unwritable.exitCode, 1);
        QVERIFY2(unwritable.err.contains("no/such/dir/out.pdf: "), unwritable.err.constData());

        QCOMPARE(pdf({m_dir.filePath(u"absent.lmx"_s), out}).exitCode, 1);
        QCOMPARE(pdf({}).exitCode, 2);
        QCOMPARE(pdf({empty}).exitCode, 2);
        QCOMPARE(pdf({empty, out, u"--portrait"_s}).exitCode, 2);
        QCOMPARE(pdf({empty, out, u"extra"_s}).exitCode, 2);
    }
};

// The drawing happens in the tool's own process, so this one needs no GUI application.
QTEST_GUILESS_MAIN(TestPdfTool)
#include "tst_printing_pdftool.moc"
