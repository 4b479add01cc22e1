// The pictures' XMP sidecars and embedded XMP as the program writes and reads them, checked
// with exiftool: the standard properties other programs show, the properties of darktable,
// digiKam and Lightroom kept, the program's own fields read back exactly.
#include "imaging/XmpFieldsPacket.h"
#include "imaging/XmpSidecarFiles.h"
#include "platform/ParallelFor.h"
#include "setops/XmpSidecarPath.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

#include <sys/stat.h>

using namespace lmx;
using namespace Qt::StringLiterals;

namespace {

const QString kFixtures = QStringLiteral(LUMAREX_SOURCE_DIR "/tests/imaging/xmp/");
const QString kPictures = QStringLiteral(LUMAREX_SOURCE_DIR "/tests/imaging/metadata/");

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// What exiftool reports of a file, by group and tag ("XMP-dc:Title"), structures whole; the
// file's own facts (name, size, times) left out.
QJsonObject exiftool(const QString& path)
{
    QProcess p;
    p.start(u"exiftool"_s, {u"-config"_s, kFixtures + u"darktable.config"_s, u"-j"_s, u"-G1"_s,
                            u"-a"_s, u"-struct"_s, u"-n"_s, path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    QJsonObject tags = QJsonDocument::fromJson(p.readAllStandardOutput()).array().at(0).toObject();
    for (const QString& key : tags.keys()) {
        if (key.startsWith(u"System:"_s) || key.startsWith(u"File:"_s) ||
            key.startsWith(u"ExifTool:"_s) || key == u"SourceFile"_s)
            tags.remove(key);
    }
    return tags;
}

XmpRecord sampleRecord()
{
    XmpRecord r;
    for (int f = 0; f < kXmpMappableFields; ++f)
        r.names[size_t(f)] = u"Поле %1"_s.arg(f);
    r.names[0] = u"Имя"_s;
    r.names[11] = u"Дата занесения"_s;
    r.values[0] = u"Закат над Волгой"_s;
    r.values[1] = u"Первая строка\r\nвторая; «третья», ещё"_s;
    r.values[2] = u"лес; река, горы ,, лес"_s;
    r.values[4] = u"Тольятти"_s;
    r.values[5] = u"© Пётр 😀"_s;
    r.values[10] = u"  отступ\nи\tтаб  "_s;
    r.values[11] = u"04.01.2027"_s;
    return r;
}

XmpFieldMapping sampleMapping()
{
    XmpFieldMapping m = XmpFieldMapping::builtIn();
    m.assign(4, XmpProperty::City);
    m.assign(5, XmpProperty::Rights);
    return m;
}

XmpFieldValues valuesOf(const XmpRecord& r)
{
    XmpFieldValues v;
    for (int f = 0; f < kXmpMappableFields; ++f)
        v[size_t(f)] = r.values[size_t(f)];
    return v;
}

QStringList shown(const XmpFieldValues& values)
{
    QStringList list;
    for (const auto& v : values)
        list.append(v ? u"«"_s + *v + u"»"_s : u"(none)"_s);
    return list;
}

// The entropy-coded picture of a JPEG: everything from its first scan on.
QByteArray jpegScan(const QByteArray& jpeg)
{
    qsizetype at = 2;
    while (at + 4 <= jpeg.size() && uchar(jpeg.at(at)) == 0xFF) {
        if (uchar(jpeg.at(at + 1)) == 0xDA)
            return jpeg.mid(at);
        at += 2 + (uchar(jpeg.at(at + 2)) << 8 | uchar(jpeg.at(at + 3)));
    }
    return {};
}

} // namespace

class TestXmpSidecar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // exiftool comes with install-deps: its absence is a broken machine, not a reason to skip.
    void initTestCase()
    {
        QVERIFY2(!QStandardPaths::findExecutable(u"exiftool"_s).isEmpty(),
                 "exiftool is not on PATH: scripts/install-deps.sh installs it");
    }

    // Every foreign property of a sidecar is still there with its value, the mapped ones are
    // what other programs show, and the own fields come back exactly.
    void mergesIntoSidecarsOfOtherPrograms_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("sidecarName");
        QTest::addColumn<QStringList>("replaced"); // tags the record is meant to change
        QTest::newRow("darktable, NAME.EXT.xmp")
            << u"darktable.xmp"_s << u"p.jpg.xmp"_s << QStringList{u"XMP-dc:Subject"_s};
        QTest::newRow("digiKam, NAME.EXT.xmp")
            << u"digikam.xmp"_s << u"p.jpg.xmp"_s
            << QStringList{u"XMP-dc:Subject"_s, u"XMP-dc:Title"_s, u"XMP-dc:Description"_s};
        QTest::newRow("Lightroom, NAME.xmp")
            << u"lightroom.xmp"_s << u"p.xmp"_s
            << QStringList{u"XMP-dc:Rights"_s, u"XMP-photoshop:City"_s};
        QTest::newRow("no sidecar yet") << QString() << u"p.jpg.xmp"_s << QStringList();
    }
    void mergesIntoSidecarsOfOtherPrograms()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, sidecarName);
        QFETCH(QStringList, replaced);
        QTemporaryDir dir;
        const QString picture = dir.filePath(u"p.jpg"_s);
        QVERIFY(QFile::copy(kPictures + u"plain.jpg"_s, picture));
        const QString sidecar = dir.filePath(sidecarName);
        if (!fixture.isEmpty())
            QVERIFY(QFile::copy(kFixtures + fixture, sidecar));
        const QJsonObject before = fixture.isEmpty() ? QJsonObject() : exiftool(sidecar);
        QVERIFY(fixture.isEmpty() || before.size() > 3);
        const QByteArray pictureBytes = contents(picture);

        const XmpRecord record = sampleRecord();
        const XmpWriteOutcome outcome = writeXmpSidecar(picture, record, sampleMapping());
        QVERIFY2(outcome.status == XmpWriteOutcome::Status::Written, qPrintable(outcome.reason));
        QCOMPARE(outcome.file, sidecar);
        QCOMPARE(contents(picture), pictureBytes);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);

        const QJsonObject after = exiftool(sidecar);
        for (auto it = before.begin(); it != before.end(); ++it) {
            if (replaced.contains(it.key()) || it.key() == u"XMP-x:XMPToolkit"_s)
                continue;
            QVERIFY2(after.value(it.key()) == it.value(),
                     qPrintable(it.key() + u" was "_s +
                                QString::fromUtf8(QJsonDocument(QJsonArray{it.value()}).toJson()) +
                                u" and is "_s +
                                QString::fromUtf8(
                                    QJsonDocument(QJsonArray{after.value(it.key())}).toJson())));
        }
        QCOMPARE(after.value(u"XMP-dc:Title"_s).toString(), record.values[0]);
        QCOMPARE(after.value(u"XMP-dc:Description"_s).toString(), record.values[1]);
        QCOMPARE(after.value(u"XMP-dc:Subject"_s).toArray(),
                 (QJsonArray{u"лес"_s, u"река"_s, u"горы"_s}));
        QCOMPARE(after.value(u"XMP-photoshop:City"_s).toString(), record.values[4]);
        QCOMPARE(after.value(u"XMP-dc:Rights"_s).toString(), record.values[5]);
        if (fixture == u"lightroom.xmp"_s)
            QCOMPARE(after.value(u"XMP-dc:Rights-en"_s).toString(), u"© Anna"_s);
        if (fixture == u"digikam.xmp"_s)
            QCOMPARE(after.value(u"XMP-dc:Title-en"_s).toString(), u"Sunset"_s);

        // Read back into a set of the same names: exactly the record, the empty fields too.
        const XmpReadOutcome read = readXmpFields(picture, record.names, sampleMapping());
        QCOMPARE(read.status, XmpReadOutcome::Status::Read);
        QCOMPARE(shown(read.values), shown(valuesOf(record)));

        // Nothing new: the sidecar stays as it is, byte for byte.
        const QByteArray written = contents(sidecar);
        QCOMPARE(writeXmpSidecar(picture, record, sampleMapping()).status,
                 XmpWriteOutcome::Status::Unchanged);
        QCOMPARE(contents(sidecar), written);
    }

    // A mapped field nobody filled leaves another program's property alone.
    void emptyMappedFieldKeepsForeignProperty()
    {
        QTemporaryDir dir;
        const QString picture = dir.filePath(u"p.jpg"_s);
        QVERIFY(QFile::copy(kPictures + u"plain.jpg"_s, picture));
        QVERIFY(QFile::copy(kFixtures + u"digikam.xmp"_s, picture + u".xmp"_s));
        XmpRecord record = sampleRecord();
        record.values[1].clear();
        record.values[2].clear();
        QCOMPARE(writeXmpSidecar(picture, record, sampleMapping()).status,
                 XmpWriteOutcome::Status::Written);
        const QJsonObject after = exiftool(picture + u".xmp"_s);
        QCOMPARE(after.value(u"XMP-dc:Description"_s).toString(), u"Вечер на реке"_s);
        QCOMPARE(after.value(u"XMP-dc:Subject"_s).toArray(), (QJsonArray{u"Волга"_s, u"Анна"_s}));
        // The own namespace holds the empty value, and it reads back as a value.
        const XmpReadOutcome read = readXmpFields(picture, record.names, sampleMapping());
        QCOMPARE(read.values[1], std::optional<QString>(QString()));
    }

    // What another program wrote is read through the mapping, when the own namespace has
    // nothing; a field without a value keeps its own.
    void readsMappedPropertiesOfOtherPrograms()
    {
        QTemporaryDir dir;
        const QString picture = dir.filePath(u"p.jpg"_s);
        QVERIFY(QFile::copy(kPictures + u"plain.jpg"_s, picture));
        QVERIFY(QFile::copy(kFixtures + u"digikam.xmp"_s, picture + u".xmp"_s));
        const XmpReadOutcome read =
            readXmpFields(picture, sampleRecord().names, XmpFieldMapping::builtIn());
        QCOMPARE(read.status, XmpReadOutcome::Status::Read);
        QCOMPARE(read.values[0], std::optional<QString>(u"Закат"_s));
        QCOMPARE(read.values[1], std::optional<QString>(u"Вечер на реке"_s));
        QCOMPARE(read.values[2], std::optional<QString>(u"Волга, Анна"_s));
        for (int f = 3; f < kXmpMappableFields; ++f)
            QVERIFY(!read.values[size_t(f)]);
    }

    // The label finds its field in a set whose fields are in another order; a label the set
    // does not have (or has twice) goes by the number.
    void labelsFindTheirFields()
    {
        XmpRecord written = sampleRecord();
        written.names[3] = u"Место"_s;
        written.values[3] = u"Самара"_s;
        const XmpPacketMerge merge = mergeXmpFields({}, written, XmpFieldMapping::none());
        QCOMPARE(merge.outcome, XmpPacketMerge::Outcome::Changed);

        std::array<QString, kXmpMappableFields> names = written.names;
        names[3] = u"Прочее"_s;
        names[6] = u"Место"_s;
        names[7] = u"Поле 1"_s; // twice now: by number
        const std::optional<XmpFieldValues> values =
            xmpFieldValues(merge.packet, names, XmpFieldMapping::none());
        QVERIFY(values);
        QCOMPARE((*values)[6], std::optional<QString>(u"Самара"_s));
        QVERIFY(!(*values)[3]); // no item is labelled "Прочее", and its number's went to "Место"
        QCOMPARE((*values)[1], std::optional<QString>(written.values[1]));
        QCOMPARE((*values)[7], std::optional<QString>(written.values[7]));
    }

    // A mapped property that another program wrote as an array with qualifiers is replaced
    // whole; the qualifiers of other properties stay.
    void replacesMappedPropertyWithItsQualifiers()
    {
        const std::string packet =
            "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
            "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description "
            "rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/' "
            "xmlns:ex='http://example.com/q/'><dc:creator><rdf:Seq><rdf:li "
            "rdf:parseType='Resource'><rdf:value>Anna</rdf:value><ex:role>photographer</ex:role>"
            "</rdf:li><rdf:li>Boris</rdf:li></rdf:Seq></dc:creator><ex:plain "
            "rdf:parseType='Resource'><rdf:value>text</rdf:value><ex:qual>x</ex:qual></ex:plain>"
            "</rdf:Description></rdf:RDF></x:xmpmeta>";
        XmpFieldMapping mapping = XmpFieldMapping::none();
        mapping.assign(4, XmpProperty::Creator);
        XmpRecord record = sampleRecord();
        const XmpPacketMerge merge = mergeXmpFields(packet, record, mapping);
        QCOMPARE(merge.outcome, XmpPacketMerge::Outcome::Changed);
        QTemporaryDir dir;
        const QString sidecar = dir.filePath(u"p.xmp"_s);
        QVERIFY(writeFile(sidecar, QByteArray::fromStdString(merge.packet)));
        const QJsonObject tags = exiftool(sidecar);
        QCOMPARE(tags.value(u"XMP-dc:Creator"_s).toArray(), QJsonArray{record.values[4]});
        QVERIFY2(merge.packet.find("photographer") == std::string::npos, merge.packet.c_str());
        QVERIFY2(merge.packet.find("<ex:qual>x</ex:qual>") != std::string::npos,
                 merge.packet.c_str());
    }

    // The tool merges and reads on every core: Exiv2's XMP toolkit is not safe to run side by
    // side, and a packet parsed at the same time as another failed at random.
    void mergesOnEveryCoreAtOnce()
    {
        const std::string foreign = contents(kFixtures + u"digikam.xmp"_s).toStdString();
        const XmpRecord record = sampleRecord();
        std::atomic<int> wrong{0};
        parallelFor(600, [&](qsizetype) {
            const XmpPacketMerge merge = mergeXmpFields(foreign, record, sampleMapping());
            const std::optional<XmpFieldValues> back =
                merge.outcome == XmpPacketMerge::Outcome::Changed
                    ? xmpFieldValues(merge.packet, record.names, sampleMapping())
                    : std::nullopt;
            if (!back || shown(*back) != shown(valuesOf(record)))
                ++wrong;
        });
        QCOMPARE(wrong.load(), 0);
    }

    // A sidecar that cannot be merged safely is left as it is and the reason is told.
    void refusesAndLeavesAlone_data()
    {
        QTest::addColumn<QByteArray>("sidecar"); // "FIFO": a named pipe
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("pictureThere");
        QTest::newRow("unparsable")
            << QByteArray("<x:xmpmeta><rdf:RDF><rdf:Descr") << u"a"_s << true;
        QTest::newRow("not XML") << QByteArray("\x89PNG\r\n\x1a\n\0\0", 10) << u"a"_s << true;
        // Exiv2 parses it, but would write the quote unescaped: XML that nobody reads again.
        QTest::newRow("a quote in a namespace")
            << QByteArray("<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
                          "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
                          "<rdf:Description rdf:about='' xmlns:ex='http://e.org/\"q\"/'>"
                          "<ex:a>b</ex:a></rdf:Description></rdf:RDF></x:xmpmeta>")
            << u"a"_s << true;
        QTest::newRow("a named pipe") << QByteArray("FIFO") << u"a"_s << true;
        QTest::newRow("a control character") << QByteArray() << u"bell \u0007"_s << true;
        QTest::newRow("picture gone") << QByteArray() << u"a"_s << false;
    }
    void refusesAndLeavesAlone()
    {
        QFETCH(QByteArray, sidecar);
        QFETCH(QString, value);
        QFETCH(bool, pictureThere);
        QTemporaryDir dir;
        const QString picture = dir.filePath(u"p.jpg"_s);
        if (pictureThere)
            QVERIFY(QFile::copy(kPictures + u"plain.jpg"_s, picture));
        const QString side = picture + u".xmp"_s;
        if (sidecar == "FIFO")
            QCOMPARE(::mkfifo(QFile::encodeName(side).constData(), 0600), 0);
        else if (!sidecar.isEmpty())
            QVERIFY(writeFile(side, sidecar));
        XmpRecord record = sampleRecord();
        record.values[3] = value;
        for (const bool embed : {false, true}) {
            const XmpWriteOutcome outcome = embed
                                                ? embedXmpFields(picture, record, sampleMapping())
                                                : writeXmpSidecar(picture, record, sampleMapping());
            QCOMPARE(outcome.status, XmpWriteOutcome::Status::Refused);
            QVERIFY(!outcome.reason.isEmpty());
        }
        if (sidecar != "FIFO")
            QCOMPARE(contents(side), sidecar);
        if (pictureThere)
            QCOMPARE(contents(picture), contents(kPictures + u"plain.jpg"_s));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::System).size(),
                 int(pictureThere) + int(!sidecar.isEmpty()));
        // Read, the sidecar that parses is no refusal: it only holds none of the fields.
        const bool parses = QByteArray(QTest::currentDataTag()) == "a quote in a namespace";
        if (!sidecar.isEmpty() && pictureThere)
            QCOMPARE(readXmpFields(picture, record.names, sampleMapping()).status,
                     parses ? XmpReadOutcome::Status::NoXmp : XmpReadOutcome::Status::Refused);
    }

    // NAME.EXT.xmp before NAME.xmp, for reading and for writing.
    void sidecarConventions()
    {
        QTemporaryDir dir;
        const QString picture = dir.filePath(u"p.x.jpg"_s);
        QCOMPARE(xmpSidecarCandidates(picture),
                 (QStringList{picture + u".xmp"_s, dir.filePath(u"p.x.xmp"_s)}));
        QCOMPARE(xmpSidecarCandidates(dir.filePath(u"noext"_s)),
                 QStringList{dir.filePath(u"noext.xmp"_s)});
        QCOMPARE(xmpSidecarCandidates(u"/a.b/c"_s), QStringList{u"/a.b/c.xmp"_s});
        QVERIFY(QFile::copy(kPictures + u"plain.jpg"_s, picture));
        XmpRecord older = sampleRecord();
        older.values[0] = u"старое"_s;
        const XmpPacketMerge old = mergeXmpFields({}, older, XmpFieldMapping::builtIn());
        QVERIFY(writeFile(dir.filePath(u"p.x.xmp"_s), QByteArray::fromStdString(old.packet)));
        QCOMPARE(readXmpFields(picture, older.names, {}).values[0], older.values[0]);

        // An existing NAME.xmp is merged into, not duplicated.
        QCOMPARE(writeXmpSidecar(picture, sampleRecord(), {}).file, dir.filePath(u"p.x.xmp"_s));
        QVERIFY(!QFile::exists(picture + u".xmp"_s));
        // With both, NAME.EXT.xmp is the one.
        QVERIFY(writeFile(picture + u".xmp"_s, QByteArray::fromStdString(old.packet)));
        QCOMPARE(readXmpFields(picture, older.names, {}).values[0], older.values[0]);
        QCOMPARE(writeXmpSidecar(picture, sampleRecord(), {}).file, picture + u".xmp"_s);
        QCOMPARE(readXmpFields(picture, older.names, {}).values[0], sampleRecord().values[0]);
    }

    // Embedding changes the XMP of the picture and nothing else of it: the scan data, the
    // pixels and the EXIF as exiftool reports them are the same; a sidecar beside it is
    // updated too. A format Exiv2 cannot write XMP into gets a sidecar.
    void embedsOnlyTheXmp()
    {
        QTemporaryDir dir;
        const QString picture = dir.filePath(u"camera.jpg"_s);
        QVERIFY(QFile::copy(kPictures + u"camera.jpg"_s, picture));
        QVERIFY(QFile::setPermissions(picture, QFile::ReadOwner | QFile::WriteOwner));
        const QFile::Permissions permissions = QFile::permissions(picture);
        const QByteArray before = contents(picture);
        const QJsonObject exifBefore = exiftool(picture);
        const XmpRecord record = sampleRecord();

        const XmpWriteOutcome outcome = embedXmpFields(picture, record, sampleMapping());
        QVERIFY2(outcome.status == XmpWriteOutcome::Status::Written, qPrintable(outcome.reason));
        QCOMPARE(outcome.file, picture);
        const QByteArray after = contents(picture);
        QVERIFY(after != before);
        QVERIFY(!jpegScan(before).isEmpty());
        QCOMPARE(jpegScan(after), jpegScan(before));
        QCOMPARE(QImage::fromData(after), QImage::fromData(before));
        QCOMPARE(QFile::permissions(picture), permissions);
        QVERIFY(!QFile::exists(picture + u".xmp"_s));
        const QJsonObject tags = exiftool(picture);
        for (auto it = exifBefore.begin(); it != exifBefore.end(); ++it) {
            if (it.key().startsWith(u"IFD"_s) || it.key().startsWith(u"ExifIFD"_s) ||
                it.key().startsWith(u"GPS"_s))
                QVERIFY2(tags.value(it.key()) == it.value(), qPrintable(it.key()));
        }
        QCOMPARE(tags.value(u"XMP-dc:Title"_s).toString(), record.values[0]);
        QCOMPARE(shown(readXmpFields(picture, record.names, sampleMapping()).values),
                 shown(valuesOf(record)));
        QCOMPARE(embedXmpFields(picture, record, sampleMapping()).status,
                 XmpWriteOutcome::Status::Unchanged);
        QCOMPARE(contents(picture), after);

        // A sidecar is read first, so it follows the embedded fields.
        QVERIFY(QFile::copy(kFixtures + u"darktable.xmp"_s, picture + u".xmp"_s));
        XmpRecord changed = record;
        changed.values[3] = u"новое"_s;
        QCOMPARE(embedXmpFields(picture, changed, sampleMapping()).status,
                 XmpWriteOutcome::Status::Written);
        QCOMPARE(readXmpFields(picture, record.names, sampleMapping()).values[3],
                 changed.values[3]);
        QCOMPARE(exiftool(picture + u".xmp"_s).value(u"XMP-darktable:History_end"_s).toInt(), 2);

        // A TIFF is written into; the same bytes under a raw file's name, a BMP, are not.
        QImage small(4, 4, QImage::Format_RGB32);
        small.fill(Qt::darkCyan);
        const QString tiff = dir.filePath(u"p.tif"_s);
        QVERIFY(small.save(tiff, "TIFF"));
        QCOMPARE(embedXmpFields(tiff, record, sampleMapping()).file, tiff);
        QCOMPARE(exiftool(tiff).value(u"XMP-dc:Title"_s).toString(), record.values[0]);
        for (const char* name : {"p.nef", "p.bmp"}) {
            const QString other = dir.filePath(QString::fromLatin1(name));
            QVERIFY(small.save(other, QByteArray(name).endsWith("bmp") ? "BMP" : "TIFF"));
            const QByteArray bytes = contents(other);
            const XmpWriteOutcome side = embedXmpFields(other, record, sampleMapping());
            QCOMPARE(side.status, XmpWriteOutcome::Status::Written);
            QCOMPARE(side.file, other + u".xmp"_s);
            QCOMPARE(contents(other), bytes);
        }
    }
};

QTEST_GUILESS_MAIN(TestXmpSidecar)
#include "tst_imaging_xmpsidecar.moc"
