// Filling a field from the pictures' metadata: the text of each source, the dates as the
// pictures store them, and the command over a reader that stands in for the files.
#include "SetOpsTestSupport.h"
#include "setops/FieldReadings.h"
#include "setops/FillFromMetadata.h"
#include "setops/FillMetadataRequest.h"
#include "setops/PictureMetadata.h"
#include "setops/ProgressRequest.h"
#include "support/DocumentFixture.h"
#include "support/TestProgram.h"

#include <QHash>
#include <QTest>

using namespace lmx;
using namespace Qt::StringLiterals;
using namespace lmx::test;

// Lets PictureMetadata be a test data column and come back through QFETCH; the macro has to stand
// outside the namespaces.
Q_DECLARE_METATYPE(lmx::PictureMetadata)

namespace {

// Seconds come in hundredths: 2088 is 20.88 seconds. A ref of 0 makes a null QChar, standing for a
// coordinate with no hemisphere stored.
GpsCoordinate dms(qint64 d, qint64 m, qint64 s100, char16_t ref)
{
    return {{Rational{d, 1}, Rational{m, 1}, Rational{s100, 100}}, QChar(ref)};
}

PictureMetadata exposure(std::optional<Rational> time, std::optional<Rational> f,
                         std::optional<qint64> iso, std::optional<Rational> apex = std::nullopt)
{
    PictureMetadata m;
    m.exposureTime = time;
    m.fNumber = f;
    m.iso = iso;
    m.apertureValue = apex;
    return m;
}

PictureMetadata gps(std::optional<GpsCoordinate> lat, std::optional<GpsCoordinate> lon)
{
    PictureMetadata m;
    m.latitude = lat;
    m.longitude = lon;
    return m;
}

PictureMetadata camera(const QString& make, const QString& model)
{
    PictureMetadata m;
    m.make = make;
    m.model = model;
    return m;
}

PictureMetadata taken(std::optional<QDate> date, std::optional<QTime> time)
{
    PictureMetadata m;
    m.dateTaken = date;
    m.timeTaken = time;
    return m;
}

PictureMetadata titled(const QString& title, const QString& description)
{
    PictureMetadata m;
    m.title = title;
    m.description = description;
    return m;
}

PictureMetadata withDate()
{
    return taken(QDate(2023, 7, 14), QTime(18, 5, 9));
}

// Pictures by file name; a name not here cannot be read.
struct FakePictures
{
    QHash<QString, PictureMetadata> files;
    // The returned function holds a pointer to this object, which must therefore outlive it.
    // Pictures added to files later are still seen.
    PictureMetadataReader reader() const
    {
        return [this](const QString& path) -> std::optional<PictureMetadata> {
            // Looks up the part of the path after the last slash, so the directory need not exist.
            // std::nullopt means a picture that cannot be read, as opposed to an empty
            // PictureMetadata, which is readable but holds nothing.
            const auto it = files.constFind(path.section(u'/', -1));
            if (it == files.cend())
                return std::nullopt;
            return it.value();
        };
    }
};

// Records "name" with field `field` = "old-<name>"; an empty name leaves field 13 empty.
void addRecords(CLumarexDoc& doc, const QString& dir, const QStringList& names, int field)
{
    setUpFinalSet(doc, [&](FinalSetChange& change) {
        for (const QString& name : names) {
            std::array<QString, kFieldCount> f;
            f[FieldName] = name.isEmpty() ? u"none"_s : name;
            f[FieldImageFile] = name.isEmpty() ? QString() : dir + u'/' + name;
            f[field] = u"old-"_s + f[FieldName];
            change.set().appendFields(f);
        }
    });
}

ScriptedUserInterface::DialogHandler choose(int field, MetadataSource source, bool clear,
                                            FillMetadataRequest* seen = nullptr)
{
    return [=](DialogRequest& r) {
        auto& request = dynamic_cast<FillMetadataRequest&>(r);
        // Copied before the answers below are written, so the caller sees what the command
        // offered. seen is kept as a plain pointer and must stay valid until the dialog has run.
        if (seen)
            *seen = request;
        request.field = field;
        request.source = source;
        request.clearMissing = clear;
        return true;
    };
}

// Runs the progress steps as the program does, or cancels after `cancelAfter` of them (the
// user may press Cancel while the last one runs: every step ran, and it is cancelled still).
ScriptedUserInterface::DialogHandler runSteps(qsizetype cancelAfter = -1)
{
    return [=](DialogRequest& r) {
        auto& request = dynamic_cast<ProgressRequest&>(r);
        const qsizetype n = cancelAfter < 0 ? request.total : cancelAfter;
        for (qsizetype i = 0; i < n; ++i)
            request.step(i);
        request.done = n;
        return cancelAfter < 0;
    };
}

} // namespace

class TestMetadata : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the other tests, so whatever goes by the default locale gives the same text
    // on any machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    // The text each source gives, with the values cameras really store.
    void sourceTexts_data()
    {
        QTest::addColumn<PictureMetadata>("metadata");
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("expected");
        using S = MetadataSource;
        const auto row = [](const char* name, const PictureMetadata& m, S s, const QString& e) {
            QTest::newRow(name) << m << int(s) << e;
        };
        row("date", withDate(), S::DateTaken, u"14.07.2023"_s);
        row("date and time", withDate(), S::DateTimeTaken, u"14.07.2023 18:05:09"_s);
        row("date and time, no time stored", taken(QDate(2021, 5, 9), std::nullopt),
            S::DateTimeTaken, u"09.05.2021"_s);
        row("no date", PictureMetadata{}, S::DateTaken, QString());

        row("model repeats the maker", camera(u"Canon"_s, u"Canon EOS 5D Mark IV"_s), S::Camera,
            u"Canon EOS 5D Mark IV"_s);
        // The model does not repeat the maker's whole name, but its first word, NIKON, begins it,
        // which is enough to leave the maker out. SONY does not begin ILCE-7M3, so the next row
        // keeps both.
        row("model repeats the maker's first word", camera(u"NIKON CORPORATION"_s, u"NIKON D750"_s),
            S::Camera, u"NIKON D750"_s);
        row("maker and model", camera(u"SONY"_s, u"ILCE-7M3"_s), S::Camera, u"SONY ILCE-7M3"_s);
        // The literal's length includes the NUL, so "junk" really reaches the function; the text
        // ends at the NUL and loses its leading blanks.
        row("maker only, padded with NULs", camera(u"  Apple\0junk"_s, QString()), S::Camera,
            u"Apple"_s);
        row("model only", camera(QString(), u"iPhone 12"_s), S::Camera, u"iPhone 12"_s);
        row("no camera", camera(u"   "_s, QString()), S::Camera, QString());
        PictureMetadata lens;
        lens.lens = u"EF24-70mm  f/2.8L\tII\r\nUSM "_s;
        row("lens, blanks and breaks", lens, S::Lens, u"EF24-70mm f/2.8L II USM"_s);

        row("exposure", exposure(Rational{1, 250}, Rational{56, 10}, 200), S::Exposure,
            u"1/250 с, f/5.6, ISO 200"_s);
        // 10/2500 is reduced to 1/250. A part that is missing, here the ISO, goes along with its
        // comma.
        row("exposure, unreduced fraction", exposure(Rational{10, 2500}, Rational{8, 1}, {}),
            S::Exposure, u"1/250 с, f/8"_s);
        row("exposure, a quarter second", exposure(Rational{1, 4}, {}, {}), S::Exposure,
            u"1/4 с"_s);
        // 1/4 is still shown as a fraction while 1/3 becomes 0.3, so the change from one form to
        // the other lies between 0.25 and 0.333 seconds.
        row("exposure, a third reads as seconds", exposure(Rational{1, 3}, {}, {}), S::Exposure,
            u"0.3 с"_s);
        row("exposure, seconds", exposure(Rational{13, 10}, {}, 3200), S::Exposure,
            u"1.3 с, ISO 3200"_s);
        row("exposure, whole seconds", exposure(Rational{30, 1}, {}, {}), S::Exposure, u"30 с"_s);
        // An APEX aperture value A stands for the f-number 2^(A/2): 2^2.5 is 5.657, shown as 5.7.
        row("exposure, APEX aperture only", exposure({}, {}, {}, Rational{5, 1}), S::Exposure,
            u"f/5.7"_s);
        // A rational with denominator 0 counts as not stored, so only the ISO is left.
        row("exposure, zero denominators", exposure(Rational{1, 0}, Rational{0, 0}, 100),
            S::Exposure, u"ISO 100"_s);
        row("exposure, negative and zero", exposure(Rational{-1, 250}, Rational{0, 10}, 0),
            S::Exposure, QString());
        row("no exposure", PictureMetadata{}, S::Exposure, QString());

        // 55 + 45/60 + 20.88/3600 = 55.7558 and 37 + 37/60 + 2.28/3600 = 37.6173. A southern or
        // western reference makes the number negative, as in the next row.
        row("position north and east", gps(dms(55, 45, 2088, u'N'), dms(37, 37, 228, u'E')),
            S::GpsPosition, u"55.7558, 37.6173"_s);
        row("position south and west", gps(dms(22, 57, 684, u'S'), dms(43, 12, 3780, u'W')),
            S::GpsPosition, u"-22.9519, -43.2105"_s);
        row("position, lower-case reference",
            gps(dms(33, 51, 2448, u's'), dms(151, 12, 5508, u'e')), S::GpsPosition,
            u"-33.8568, 151.2153"_s);
        // 4534800/100000 is 45.348 minutes, and 45.348/60 = 0.7558 degrees. The 0/0 seconds count
        // as zero here, since the minutes already hold the fraction.
        row("position, decimal minutes and 0/0 seconds",
            gps(GpsCoordinate{{Rational{55, 1}, Rational{4534800, 100000}, Rational{0, 0}}, u'N'},
                dms(37, 37, 228, u'E')),
            S::GpsPosition, u"55.7558, 37.6173"_s);
        row("position, no reference", gps(dms(10, 0, 0, 0), dms(20, 0, 0, 0)), S::GpsPosition,
            u"10.0000, 20.0000"_s);
        // 0.01 seconds is about 0.000003 degrees, which rounds to zero at four places; the sign
        // has to go with it or the text would be "-0.0000".
        row("position, a hair south of the equator",
            gps(GpsCoordinate{{Rational{0, 1}, Rational{0, 1}, Rational{1, 100}}, u'S'},
                dms(0, 0, 0, u'W')),
            S::GpsPosition, u"0.0000, 0.0000"_s);
        row("position, latitude only", gps(dms(55, 45, 2088, u'N'), std::nullopt), S::GpsPosition,
            QString());
        // Latitude ends at 90 degrees. One bad coordinate empties the whole text, though the
        // longitude is good.
        row("position, latitude past the pole", gps(dms(91, 0, 0, u'N'), dms(37, 0, 0, u'E')),
            S::GpsPosition, QString());
        // 0/0 in the degrees means no position, unlike 0/0 in the seconds above.
        row("position, no fix (0/0 degrees)",
            gps(GpsCoordinate{{Rational{0, 0}, Rational{0, 0}, Rational{0, 0}}, u'N'},
                GpsCoordinate{{Rational{0, 0}, Rational{0, 0}, Rational{0, 0}}, u'E'}),
            S::GpsPosition, QString());

        row("title", titled(u"Закат над Волгой"_s, u"Вечер"_s), S::Title, u"Закат над Волгой"_s);
        // A title of blanks counts as missing, and the line break in the description becomes a
        // single space.
        row("description when there is no title", titled(u" "_s, u"Вечер\nна реке"_s), S::Title,
            u"Вечер на реке"_s);
        row("no title", titled(QString(), QString()), S::Title, QString());
        PictureMetadata keywords;
        // Blanks around a keyword are removed and empty ones dropped. Repeats are found without
        // regard to case and the first spelling stays: "Закат" gives way to the earlier "закат".
        keywords.keywords = {u"закат"_s, u" река "_s, u"Закат"_s, u""_s, u"лето"_s};
        row("keywords, repeated ones once", keywords, S::Keywords, u"закат, река, лето"_s);
        row("no keywords", PictureMetadata{}, S::Keywords, QString());
    }
    void sourceTexts()
    {
        QFETCH(PictureMetadata, metadata);
        QFETCH(int, source);
        QFETCH(QString, expected);
        const QString text = metadataText(metadata, MetadataSource(source));
        QCOMPARE(text, expected);
        // A date in the field sorts as a date.
        if (!text.isEmpty() && (MetadataSource(source) == MetadataSource::DateTaken ||
                                MetadataSource(source) == MetadataSource::DateTimeTaken)) {
            const DateReader dates(QLocale(QLocale::Russian, QLocale::Russia));
            QVERIFY2(dates.read(text), qPrintable(text));
        }
    }

    void storedDates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QTime>("time");
        const QDate d(2023, 7, 14);
        QTest::newRow("EXIF") << u"2023:07:14 18:05:09"_s << d << QTime(18, 5, 9);
        QTest::newRow("EXIF, date only") << u"2023:07:14"_s << d << QTime();
        // The offset is not applied: the time stays 18:05:09 as written and is not converted to
        // another zone.
        QTest::newRow("XMP with a zone") << u"2023-07-14T18:05:09+03:00"_s << d << QTime(18, 5, 9);
        QTest::newRow("XMP, minutes") << u"2023-07-14T18:05"_s << d << QTime(18, 5);
        QTest::newRow("XMP, fractions") << u"2023-07-14T18:05:09.25Z"_s << d << QTime(18, 5, 9);
        QTest::newRow("IPTC date") << u" 2023-07-14 "_s << d << QTime();
        QTest::newRow("impossible time keeps the date") << u"2023:07:14 25:00:00"_s << d << QTime();
        // 00:00:00 would be a valid time, but with no date it is dropped too.
        QTest::newRow("zeros") << u"0000:00:00 00:00:00"_s << QDate() << QTime();
        QTest::newRow("blanks as cameras write them")
            << u"    :  :     :  :  "_s << QDate() << QTime();
        QTest::newRow("impossible date") << u"2023:02:30 10:00:00"_s << QDate() << QTime();
        QTest::newRow("mixed separators") << u"2023-07:14"_s << QDate() << QTime();
        QTest::newRow("year only") << u"2023"_s << QDate() << QTime();
        QTest::newRow("empty") << QString() << QDate() << QTime();
    }
    void storedDates()
    {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        QFETCH(QTime, time);
        const MetadataDateTime parsed = parseMetadataDateTime(text);
        QCOMPARE(parsed.date.value_or(QDate()), date);
        QCOMPARE(parsed.time.value_or(QTime()), time);
        QVERIFY2(parsed.date || !parsed.time, "a time without a date");
    }

    // Field 2 takes any length, field 1 fifty characters, field 11 two hundred.
    void valuesFitTheirField()
    {
        // я takes two bytes in UTF-8, so getting exactly 50 of them shows that the limit counts
        // characters, not bytes.
        const QString longText = QString(60, u'я');
        QCOMPARE(fitIntoField(longText, FieldName, MetadataSource::Title), QString(50, u'я'));
        QCOMPARE(fitIntoField(longText, FieldUser1, MetadataSource::Title), longText);
        QCOMPARE(fitIntoField(QString(250, u'x'), FieldUser10, MetadataSource::Title).size(), 200);
        QStringList words;
        for (int i = 0; i < 12; ++i)
            words.append(u"слово%1"_s.arg(i));
        // Keywords are cut only between words. Each of the first ten words has 6 characters and
        // each ", " 2, so six words take 46 and a seventh would make 54, over the limit of 50.
        const QString fitted =
            fitIntoField(words.join(u", "_s), FieldName, MetadataSource::Keywords);
        QCOMPARE(fitted, words.mid(0, 6).join(u", "_s));
        // Never half a character.
        const QString emoji = QString(49, u'a') + QString::fromUtf8("\xF0\x9F\x93\xB7");
        // The emoji takes two QChars, so the text has 51. A cut at 50 would leave the first half
        // of the pair; it goes as a whole and 49 remain.
        QCOMPARE(fitIntoField(emoji, FieldName, MetadataSource::Title), QString(49, u'a'));
    }

    // Pictures without the metadata keep their value or lose it, as the box says; a picture
    // that cannot be read, or a record without a picture, keeps it either way.
    void keepOrClear_data()
    {
        QTest::addColumn<bool>("clear");
        QTest::newRow("keep") << false;
        QTest::newRow("clear") << true;
    }
    void keepOrClear()
    {
        QFETCH(bool, clear);
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        FakePictures pictures;
        pictures.files.insert(u"a.jpg"_s, withDate());
        pictures.files.insert(u"b.jpg"_s, camera(u"Canon"_s, QString()));
        addRecords(*doc, program.path(u"pics"_s),
                   {u"a.jpg"_s, u"b.jpg"_s, u"broken.jpg"_s, QString()}, 4);
        const CRecordTable before = doc->finalSet();
        FillMetadataRequest offered;
        ui.onDialog(choose(4, MetadataSource::DateTaken, clear, &offered));
        ui.onDialog(runSteps());
        QVERIFY(FillFieldFromMetadata(*doc, pictures.reader()));
        QVERIFY2(ui.unexpected.isEmpty(), qPrintable(ui.unexpected));
        QCOMPARE(ui.dialogNames, (QStringList{u"CFillMetadata"_s, u"Progress"_s}));
        QCOMPARE(offered.fieldNames.size(), 12); // the picture's own field is not offered
        QCOMPARE(doc->finalSet().column(4),
                 (QStringList{u"14.07.2023"_s, clear ? QString() : u"old-b.jpg"_s,
                              u"old-broken.jpg"_s, u"old-none"_s}));
        for (int c = 0; c < kFieldCount; ++c) {
            if (c != 4)
                QCOMPARE(doc->finalSet().column(c), before.column(c));
        }
        QVERIFY(ui.messages.isEmpty());
        QCOMPARE(ui.outcomes,
                 QStringList{u"Поле «%1» заполнено из метаданных — записей: 1 из 4, без таких "
                             u"метаданных: 1, не прочитано: 2"_s.arg(offered.fieldNames.value(4))});
        QVERIFY(doc->IsModified());
        QCOMPARE(doc->undoPrompt(), u"Отменить заполнение поля из метаданных?"_s);
        QCOMPARE(ui.waitDepth, 0);

        // The choice is offered again next time; the undo brings the set back whole.
        ui.onDialog(choose(4, MetadataSource::DateTaken, clear, &offered));
        ui.onDialog(runSteps());
        QVERIFY(!FillFieldFromMetadata(*doc, pictures.reader()));
        QCOMPARE(offered.field, 4);
        QCOMPARE(offered.source, MetadataSource::DateTaken);
        QCOMPARE(offered.clearMissing, clear);
        ui.answer(Answer::Yes);
        doc->OnUndoLastAction();
        QCOMPARE(doc->finalSet(), before);
    }

    // Under a filter only the shown records are filled, and written back to the full set.
    void underAFilterTheShownRecords()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        FakePictures pictures;
        QStringList names;
        for (int i = 0; i < 6; ++i) {
            names.append(u"p%1.jpg"_s.arg(i));
            pictures.files.insert(names.last(), camera(u"SONY"_s, u"M%1"_s.arg(i)));
        }
        addRecords(*doc, program.path(u"pics"_s), names, 2);
        filterTo(*doc, {4, 1});

        ui.onDialog(choose(2, MetadataSource::Camera, true));
        ui.onDialog(runSteps());
        QVERIFY(FillFieldFromMetadata(*doc, pictures.reader()));
        QVERIFY(doc->isFilterActive());
        QCOMPARE(doc->finalSet().column(2), (QStringList{u"SONY M4"_s, u"SONY M1"_s}));
        for (int i = 0; i < 6; ++i)
            QCOMPARE(doc->fullSet().field(2, i),
                     i == 1 || i == 4 ? u"SONY M%1"_s.arg(i) : u"old-p%1.jpg"_s.arg(i));
        QVERIFY(doc->IsModified());
    }

    // Cancel in the progress changes nothing, wherever it comes, even once every picture was
    // read; so does a run that finds nothing, which says so.
    void cancelOrNothingFoundChangesNothing_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("cancelAfter"); // -1: not cancelled
        QTest::addColumn<QStringList>("messages");
        const int date = int(MetadataSource::DateTaken);
        QTest::newRow("cancelled before the first picture") << date << 0 << QStringList();
        QTest::newRow("cancelled after one") << date << 1 << QStringList();
        QTest::newRow("cancelled while the last was read") << date << 2 << QStringList();
        QTest::newRow("nothing found")
            << int(MetadataSource::GpsPosition) << -1 << QStringList{noMetadataFoundText()};
    }

    void cancelOrNothingFoundChangesNothing()
    {
        QFETCH(int, source);
        QFETCH(int, cancelAfter);
        QFETCH(QStringList, messages);
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        FakePictures pictures;
        pictures.files.insert(u"a.jpg"_s, withDate());
        pictures.files.insert(u"b.jpg"_s, withDate());
        addRecords(*doc, program.path(u"pics"_s), {u"a.jpg"_s, u"b.jpg"_s}, 3);
        const CRecordTable before = doc->finalSet();
        int reads = 0;
        const PictureMetadataReader reader = [&](const QString& path) {
            ++reads;
            return pictures.reader()(path);
        };

        ui.onDialog(choose(3, MetadataSource(source), false));
        ui.onDialog(runSteps(cancelAfter));
        QVERIFY(!FillFieldFromMetadata(*doc, reader));
        QCOMPARE(reads, cancelAfter < 0 ? 2 : cancelAfter);
        QCOMPARE(doc->finalSet(), before);
        QVERIFY(!doc->IsModified());
        QVERIFY(!doc->isUndoAvailable());
        QCOMPARE(ui.messageTexts(), messages);
    }

    void emptySetIsRefused()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        // The temporary FakePictures lives until the end of the full expression, so its reader
        // stays valid during the call.
        QVERIFY(!FillFieldFromMetadata(*doc, FakePictures{}.reader()));
        QCOMPARE(ui.messageTexts(), QStringList{u"Набор изображений пуст!"_s});
        QVERIFY(ui.dialogNames.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestMetadata)
#include "tst_setops_metadata.moc"
