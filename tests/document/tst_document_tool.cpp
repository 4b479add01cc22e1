// Round trips of set files through lumarex-tool dump/make: the command-line contract.
#include "support/ToolRunner.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

using Run = lmx::test::ToolRun;

// Runs the tool without a file size limit; tests that need one call runTool directly.
Run tool(const QStringList& args)
{
    return lmx::test::runTool(args);
}

// A file that cannot be opened gives the same empty result as an empty file, so callers compare
// with content known not to be empty.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// QVERIFY returns from this helper only: a failed open marks the test as failed, but the caller
// carries on. The file is closed on return, so a tool started afterwards sees all the bytes.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Builds the 13 strings of a record: the name first, 11 empty fields, and the path last.
QJsonArray record(const QString& name, const QString& path)
{
    QJsonArray r;
    r.append(name);
    for (int i = 1; i < 12; ++i)
        r.append(QString());
    r.append(path);
    return r;
}

} // namespace

class TestTool : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // make -> dump -> make must give the same bytes; returns the set file.
    QByteArray roundTrip(const QJsonObject& set)
    {
        writeAll(path(u"in.json"_s), QJsonDocument(set).toJson());
        const Run made = tool({u"make"_s, path(u"in.json"_s), path(u"a.lmx"_s)});
        if (made.exitCode != 0)
            qWarning() << made.err;
        const Run dumped = tool({u"dump"_s, path(u"a.lmx"_s)});
        writeAll(path(u"dump.json"_s), dumped.out);
        const Run again = tool({u"make"_s, path(u"dump.json"_s), path(u"b.lmx"_s)});
        const QByteArray a = readAll(path(u"a.lmx"_s));
        // Any failed step or difference in bytes gives an empty array, so callers must check for
        // that before they trust the files left behind.
        if (made.exitCode != 0 || dumped.exitCode != 0 || again.exitCode != 0 ||
            a != readAll(path(u"b.lmx"_s)))
            return {};
        return a;
    }

    // A set of `count` records as the JSON that make reads.
    QString setJson(int count)
    {
        QJsonArray records;
        for (int i = 0; i < count; ++i)
            records.append(record(u"img%1.jpg"_s.arg(i), u"/pics/img%1.jpg"_s.arg(i)));
        // The count is part of the name, so sets of different sizes do not overwrite each other.
        const QString json = path(u"set%1.json"_s.arg(count));
        writeAll(json, QJsonDocument(QJsonObject{{u"records"_s, records}}).toJson());
        return json;
    }

    // A directory holding only set.lmx, a saved set of one record.
    QString dirWithOldSet(const QString& name, QByteArray& old)
    {
        const QString dir = path(name);
        QDir().mkpath(dir);
        // The JSON input stays in the parent directory, which leaves set.lmx alone in this one;
        // later tests compare the whole listing. An empty return value means that the set could
        // not be made.
        if (tool({u"make"_s, setJson(1), dir + u"/set.lmx"_s}).exitCode != 0)
            return {};
        old = readAll(dir + u"/set.lmx"_s);
        return dir;
    }

private Q_SLOTS:
    void emptySet()
    {
        const QByteArray bytes = roundTrip(QJsonObject());
        // An empty JSON object still gives a full set with every setting at its default. These 474
        // bytes are the base for the sizes in edgeCases_data.
        QCOMPARE(bytes.size(), 474);
        const Run dumped = tool({u"dump"_s, path(u"a.lmx"_s)});
        QCOMPARE(dumped.exitCode, 0);
        const QJsonObject root = QJsonDocument::fromJson(dumped.out).object();
        const QJsonObject settings = root.value(u"settings").toObject();
        QCOMPARE(settings.size(), 90);
        QCOMPARE(settings.value(u"giView1").toInt(), 160);
        QCOMPARE(settings.value(u"gsSelName1").toString(), u"Имя"_s);
        QCOMPARE(settings.value(u"gsDop2").toString(), u"Images\\"_s);
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(root.value(u"reserved").toArray(), (QJsonArray{0, 0, 0}));
        QCOMPARE(root.value(u"comment").toString(), QString());
        QCOMPARE(root.value(u"records").toArray().size(), 0);
        // Settings come in their documented order, starting with the field names.
        QVERIFY(dumped.out.startsWith("{\"settings\": {\"gsSelName1\": \"Имя\", \"gsSelName2\""));
    }

    void edgeCases_data()
    {
        QTest::addColumn<QJsonObject>("set");
        QTest::addColumn<int>("expectedSize");
        QJsonObject reserved{{u"reserved"_s, QJsonArray{1, 2, 3}}};
        QTest::newRow("reserved values") << reserved << 474;
        // A short string takes one length byte plus its text, so "a" takes 2 bytes and an empty
        // field 1. A length of 300 does not fit in one byte and needs the 3-byte prefix, which
        // makes 790 bytes in all.
        QJsonObject longPath{{u"records"_s, QJsonArray{record(u"a"_s, QString(300, u'p'))}}};
        QTest::newRow("3-byte prefix")
            << longPath << 474 + 2 + 11 + 3 + 300; // "a", 11 empty fields, the path
        // 70000 does not fit in 16 bits, hence the longer prefix. The letter counts as one byte
        // here, although it would take two in UTF-8.
        QJsonObject veryLong{{u"records"_s, QJsonArray{record(QString(70000, u'ж'), u"p"_s)}}};
        QTest::newRow("7-byte prefix") << veryLong << 474 + 7 + 70000 + 11 + 2;
        QJsonObject wide{{u"records"_s, QJsonArray{record(u"naïve.jpg"_s, u"/home/u/naïve.jpg"_s)}},
                         {u"comment"_s, u"\"кавычки\"\n\ttab \\ slash"_s}};
        // A size of -1 turns off the size check; the round trip and the values are still compared.
        QTest::newRow("wide strings and escapes") << wide << -1;
        QJsonObject settings{
            {u"settings"_s,
             QJsonObject{{u"giView1"_s, 500}, {u"gsPrAdv1"_s, QString()}, {u"giPrAdv12"_s, -7}}}};
        // The default header text has 17 characters and takes 18 bytes with its length; the empty
        // one takes 1. The changed integers leave the size as it was, and -7 must come back
        // unaltered.
        QTest::newRow("settings out of range")
            << settings << 474 - 17; // the empty header text takes one byte
        QJsonArray many;
        for (int i = 0; i < 70000; ++i)
            many.append(record(QString(), QString()));
        // An empty record takes 13 bytes, one per field. The 4 is added once per field, not per
        // record, and the rows with one record do not need it: 474 + 52 + 910000 = 910526.
        QTest::newRow("70000 records")
            << QJsonObject{{u"records"_s, many}} << 474 + 13 * (4 + 70000);
    }
    void edgeCases()
    {
        QFETCH(QJsonObject, set);
        QFETCH(int, expectedSize);
        const QByteArray bytes = roundTrip(set);
        QVERIFY2(!bytes.isEmpty(), "make, dump and make again must give the same bytes");
        if (expectedSize >= 0)
            QCOMPARE(bytes.size(), expectedSize);
        // roundTrip leaves the dump of this set in dump.json, so it must have run first.
        const QJsonObject dumped = QJsonDocument::fromJson(readAll(path(u"dump.json"_s))).object();
        for (auto it = set.begin(); it != set.end(); ++it) {
            // A dump lists all settings, not just the given ones, so they are compared one by one;
            // other keys must match as a whole.
            if (it.key() == u"settings") {
                const QJsonObject given = it.value().toObject();
                for (auto s = given.begin(); s != given.end(); ++s)
                    QCOMPARE(dumped.value(u"settings").toObject().value(s.key()), s.value());
            } else {
                QCOMPARE(dumped.value(it.key()), it.value());
            }
        }
    }

    void brokenFilesExitWithTheMessage()
    {
        writeAll(path(u"empty.json"_s), "{}");
        QCOMPARE(tool({u"make"_s, path(u"empty.json"_s), path(u"e.lmx"_s)}).exitCode, 0);
        const QByteArray whole = readAll(path(u"e.lmx"_s));
        // The whole file has 474 bytes, so a cut at 473 shows that losing only the last byte is
        // noticed too.
        for (int cut : {1, 40, 300, 473}) {
            writeAll(path(u"cut.lmx"_s), whole.left(cut));
            const Run r = tool({u"dump"_s, path(u"cut.lmx"_s)});
            QCOMPARE(r.exitCode, 1);
            QCOMPARE(r.err.trimmed(), QByteArray("Unexpected file format."));
            // Nothing may reach standard output before the file has proved readable, or a caller
            // would take part of a set for a whole one.
            QVERIFY(r.out.isEmpty());
        }
    }

    // Every command that reads a file the user names refuses a FIFO (which would block it for
    // good) and a device such as /dev/zero (which never ends) at once, by name.
    void inputsThatAreNoRegularFilesAreRefused_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("refused");
        const QString fifo = path(u"fifo"_s);
        const QString set = path(u"e.lmx"_s);
        const QString out = path(u"out.lmx"_s);
        QTest::newRow("dump of a FIFO") << QStringList{u"dump"_s, fifo} << fifo;
        QTest::newRow("dump of a device")
            << QStringList{u"dump"_s, u"/dev/zero"_s} << u"/dev/zero"_s;
        QTest::newRow("make from a FIFO") << QStringList{u"make"_s, fifo, out} << fifo;
        QTest::newRow("pdf of a FIFO") << QStringList{u"pdf"_s, fifo, path(u"o.pdf"_s)} << fifo;
        QTest::newRow("CSV from a FIFO") << QStringList{u"import-csv"_s, set, fifo, out} << fifo;
        QTest::newRow("Access from a FIFO")
            << QStringList{u"import-access"_s, set, fifo, u"T"_s, out} << fifo;
        QTest::newRow("Access into a device")
            << QStringList{u"export-access"_s, set, u"/dev/zero"_s, u"T"_s} << u"/dev/zero"_s;
    }

    void inputsThatAreNoRegularFilesAreRefused()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, refused);
        const QString fifo = path(u"fifo"_s);
        if (!QFile::exists(fifo))
            QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        writeAll(path(u"empty.json"_s), "{}");
        QCOMPARE(tool({u"make"_s, path(u"empty.json"_s), path(u"e.lmx"_s)}).exitCode, 0);
        const Run r = tool(args);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(u"«%1» не является обычным файлом."_s.arg(refused).toUtf8()),
                 r.err.constData());
        QVERIFY(!QFile::exists(path(u"out.lmx"_s)));
    }

    void saveThatCannotWriteKeepsTheOldSet_data()
    {
        QTest::addColumn<int>("records");
        // Even 40 records take 1934 bytes, 474 plus 35 or 37 for each record, so both rows go past
        // the limit of 1024.
        QTest::newRow("small set") << 40;
        QTest::newRow("large set") << 3000;
    }

    void saveThatCannotWriteKeepsTheOldSet()
    {
        // Writes fail past 1 KiB, as on a full disk: the old set stays, nothing is left over.
        QFETCH(int, records);
        QByteArray old;
        const QString dir = dirWithOldSet(u"limited%1"_s.arg(records), old);
        // The old set has 509 bytes and fits under the limit, so only the new save can run into
        // it.
        QVERIFY(!dir.isEmpty() && old.size() < 1024);
        const Run r = lmx::test::runTool({u"make"_s, setJson(records), dir + u"/set.lmx"_s},
                                         lmx::test::fileSizeLimit(1024));
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains("Failed to save document."), r.err.constData());
        QCOMPARE(readAll(dir + u"/set.lmx"_s), old);
        // Hidden files are listed as well, so a temporary file left by the failed save would show
        // up.
        QCOMPARE(QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{u"set.lmx"_s});
    }

    void leftoverOfAKilledSaveGoesAtTheNextSave()
    {
        QByteArray old;
        const QString dir = dirWithOldSet(u"killed"_s, old);
        QVERIFY(!dir.isEmpty());
        // With true as the second argument, going over the limit kills the tool instead of failing
        // its write. It cannot clean up after itself, and the exit code is -1 rather than 1.
        const auto killedSave = [&](const QString& target) {
            return lmx::test::runTool({u"make"_s, setJson(40), dir + u'/' + target},
                                      lmx::test::fileSizeLimit(1024, true));
        };
        QCOMPARE(killedSave(u"set.lmx"_s).exitCode, -1);
        QCOMPARE(readAll(dir + u"/set.lmx"_s), old);
        // This listing has to come before the other files are written: set.lmx.backup and
        // set.lmx.ABCDEF also fit the pattern and would spoil the count of one.
        const QStringList leftovers =
            QDir(dir).entryList({u"set.lmx.??????"_s}, QDir::Files | QDir::Hidden);
        QCOMPARE(leftovers.size(), 1);
        // Files of similar names that are not leftovers of this set, and one of another set.
        QCOMPARE(killedSave(u"other.lmx"_s).exitCode, -1);
        // Two of these names have six characters after set.lmx. just like a real leftover, so the
        // name alone must not decide what a save deletes.
        const QStringList others{u"set.lmx.backup"_s, u"set.lmx.ABCDEF"_s, u"set.lmx.bak"_s,
                                 u"set.lmx.1234567"_s, u"xset.lmx.ABCDEF"_s};
        for (const QString& name : others)
            writeAll(dir + u'/' + name, "keep");
        // The expected listing is taken before the save and lacks only the leftover of set.lmx.
        // What the killed save of other.lmx left behind must therefore stay.
        QStringList kept = QDir(dir).entryList(QDir::Files | QDir::Hidden);
        kept.removeAll(leftovers.first());

        QCOMPARE(tool({u"make"_s, setJson(40), dir + u"/set.lmx"_s}).exitCode, 0);
        QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden), kept);
        for (const QString& name : others)
            QCOMPARE(readAll(dir + u'/' + name), QByteArray("keep"));
    }

    void saveOntoAFullFileSystemKeepsTheOldSet()
    {
        // A real full disk needs a mount of its own; the injected failure above is the test
        // that always runs.
        if (QProcess::execute(u"unshare"_s, {u"-rm"_s, u"true"_s}) != 0)
            QSKIP("cannot mount a file system here (no user namespaces)");
        QByteArray old;
        const QString source = dirWithOldSet(u"fullsource"_s, old);
        const QString mount = path(u"full"_s);
        QVERIFY(QDir().mkpath(mount));
        for (int records : {40, 3000}) {
            // The old set is copied before dd fills the remaining space, so only the new save
            // meets a full disk. Exit code 3 is kept for a failed mount. The mount lives in the
            // namespace of this shell and goes away with it, so each pass starts with an empty
            // file system.
            const QString script = uR"(mount -t tmpfs -o size=256k none "$1" || exit 3
cp "$2/set.lmx" "$1/set.lmx"
dd if=/dev/zero of="$1/fill" bs=4096 2>/dev/null
"$3" make "$4" "$1/set.lmx" 2>/dev/null
echo "exit $?"
cmp -s "$2/set.lmx" "$1/set.lmx" && echo same
ls -A "$1")"_s;
            QProcess p;
            // The second "sh" fills $0, so that mount, source, tool and JSON file become $1 to $4.
            p.start(u"unshare"_s, {u"-rm"_s, u"sh"_s, u"-c"_s, script, u"sh"_s, mount, source,
                                   qEnvironmentVariable("LUMAREX_TOOL"), setJson(records)});
            QVERIFY(p.waitForFinished(120000));
            if (p.exitCode() == 3)
                QSKIP("cannot mount a file system here");
            const QString out = QString::fromUtf8(p.readAllStandardOutput());
            // The exact text checks three things at once: the tool failed with 1, the old set is
            // unchanged, and the directory holds nothing besides the filler and the set.
            QCOMPARE(out, u"exit 1\nsame\nfill\nset.lmx\n"_s);
        }
    }

    void wrongUsage()
    {
        // Wrong usage exits with 2, which lets scripts tell it from a file that could not be read
        // or saved, where the code is 1.
        QCOMPARE(tool({u"dump"_s}).exitCode, 2);
        QCOMPARE(tool({u"make"_s, u"only-one"_s}).exitCode, 2);
        QCOMPARE(tool({u"no-such-command"_s}).exitCode, 2);
        QCOMPARE(tool({u"--help"_s}).exitCode, 0);
    }

    void badJsonIsRefused()
    {
        // An unknown setting name is an error, not something to skip: the message must name it,
        // and no set file may be left behind.
        writeAll(path(u"bad.json"_s), R"({"settings": {"giNothing": 1}})");
        const Run r = tool({u"make"_s, path(u"bad.json"_s), path(u"x.lmx"_s)});
        QCOMPARE(r.exitCode, 1);
        QVERIFY(r.err.contains("giNothing"));
        QVERIFY(!QFile::exists(path(u"x.lmx"_s)));
    }
};

QTEST_GUILESS_MAIN(TestTool)
#include "tst_document_tool.moc"
