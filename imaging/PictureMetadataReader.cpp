#include "imaging/PictureMetadataReader.h"

#include "imaging/Exiv2Setup.h"

#include "platform/Cp1251.h"
#include "platform/FileByPath.h"
#include "platform/FileNameBytes.h"

#include <QStringDecoder>

#include <unistd.h>

// Exiv2 0.27 hands its images out as std::auto_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

#include <exception>
#include <memory>

namespace lmx {

namespace {

// Metadata strings should be UTF-8 (XMP always is); older writers used the system's code page.
QString decodeText(const std::string& bytes)
{
    QByteArray raw(bytes.data(), qsizetype(bytes.size()));
    // Fixed-size fields are often padded with zeros; the text ends at the first one.
    if (const qsizetype nul = raw.indexOf('\0'); nul >= 0)
        raw.truncate(nul);
    // Stateless makes a sequence cut off at the end count as an error instead of being held for
    // more input. The bytes CF F0 are not valid UTF-8, so they are decoded as Cp1251 and give two
    // Cyrillic letters.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(raw);
    return utf8.hasError() ? cp1251::decode(raw) : text;
}

// The XP* tags of Windows: UTF-16LE in BYTE values.
QString decodeUtf16Bytes(const Exiv2::Value& value)
{
    const long size = value.size();
    // The size comes from the file, so anything above 1 MiB is dropped before memory is allocated
    // for it.
    if (size <= 0 || size > 1 << 20)
        return {};
    QByteArray bytes(size, '\0');
    value.copy(reinterpret_cast<Exiv2::byte*>(bytes.data()), Exiv2::littleEndian);
    // Two bytes make one character, and an odd last byte is left out: 7 bytes give 3 characters.
    QString text(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2);
    if (const qsizetype nul = text.indexOf(u'\0'); nul >= 0)
        text.truncate(nul);
    return text;
}

// Element n, counted from 0, or nothing when the value has no such element. Numerator and
// denominator are handed on as a pair, not divided.
std::optional<Rational> rationalOf(const Exiv2::Value& value, long n = 0)
{
    if (value.count() <= n)
        return std::nullopt;
    const Exiv2::Rational r = value.toRational(n);
    return Rational{r.first, r.second};
}

class MetadataWalk
{
public:
    explicit MetadataWalk(Exiv2::Image& image)
        : m_exif(image.exifData()), m_iptc(image.iptcData()), m_xmp(image.xmpData())
    {
        // ESC % G is the ISO 2022 sequence that announces UTF-8. Without it iptcText() leaves the
        // choice of encoding to decodeText().
        const auto charset = m_iptc.findKey(Exiv2::IptcKey("Iptc.Envelope.CharacterSet"));
        m_iptcUtf8 = charset != m_iptc.end() && charset->toString() == "\x1b%G";
    }

    PictureMetadata read() const
    {
        PictureMetadata m;
        readDate(m);
        m.make = firstOf({exif("Exif.Image.Make"), xmp("Xmp.tiff.Make")});
        m.model = firstOf({exif("Exif.Image.Model"), xmp("Xmp.tiff.Model")});
        m.lens = firstOf({exif("Exif.Photo.LensModel"), xmp("Xmp.exifEX.LensModel"),
                          xmp("Xmp.aux.Lens"), makerNoteLens()});
        m.exposureTime = exifRational("Exif.Photo.ExposureTime");
        m.fNumber = exifRational("Exif.Photo.FNumber");
        m.apertureValue = exifRational("Exif.Photo.ApertureValue");
        // Also the ISO of the maker notes, where the camera left the EXIF tag out.
        const auto iso = Exiv2::isoSpeed(m_exif);
        if (iso != m_exif.end() && iso->count() > 0)
            m.iso = iso->toLong();
        readPosition(m);
        m.title = firstOf({xmpLangAlt("Xmp.dc.title"), iptc("Iptc.Application2.ObjectName"),
                           exifUtf16("Exif.Image.XPTitle")});
        m.description =
            firstOf({xmpLangAlt("Xmp.dc.description"), iptc("Iptc.Application2.Caption"),
                     exif("Exif.Image.ImageDescription"), exifUtf16("Exif.Image.XPSubject")});
        readKeywords(m);
        return m;
    }

private:
    // A value of spaces counts as missing, so a blank tag does not hide a filled one further down.
    // The chosen text is returned untrimmed.
    static QString firstOf(std::initializer_list<QString> candidates)
    {
        for (const QString& c : candidates) {
            if (!c.trimmed().isEmpty())
                return c;
        }
        return {};
    }

    QString exif(const char* key) const
    {
        const auto it = m_exif.findKey(Exiv2::ExifKey(key));
        return it == m_exif.end() ? QString() : decodeText(it->toString());
    }
    QString exifUtf16(const char* key) const
    {
        const auto it = m_exif.findKey(Exiv2::ExifKey(key));
        return it == m_exif.end() ? QString() : decodeUtf16Bytes(it->value());
    }
    std::optional<Rational> exifRational(const char* key) const
    {
        const auto it = m_exif.findKey(Exiv2::ExifKey(key));
        return it == m_exif.end() ? std::nullopt : rationalOf(it->value());
    }
    QString iptc(const char* key) const
    {
        const auto it = m_iptc.findKey(Exiv2::IptcKey(key));
        return it == m_iptc.end() ? QString() : iptcText(*it);
    }
    QString iptcText(const Exiv2::Iptcdatum& d) const
    {
        const std::string s = d.toString();
        return m_iptcUtf8 ? QString::fromUtf8(s.data(), qsizetype(s.size())) : decodeText(s);
    }
    QString xmp(const char* key) const
    {
        const auto it = m_xmp.findKey(Exiv2::XmpKey(key));
        return it == m_xmp.end() ? QString() : QString::fromStdString(it->toString());
    }
    QString xmpLangAlt(const char* key) const
    {
        const auto it = m_xmp.findKey(Exiv2::XmpKey(key));
        if (it == m_xmp.end())
            return {};
        // A property not stored as a language alternative is used as plain text.
        const auto* alt = dynamic_cast<const Exiv2::LangAltValue*>(&it->value());
        if (!alt)
            return QString::fromStdString(it->toString());
        // The default language wins; without one, the first entry in the map's order is taken.
        const auto def = alt->value_.find("x-default");
        if (def != alt->value_.end())
            return QString::fromStdString(def->second);
        return alt->value_.empty() ? QString()
                                   : QString::fromStdString(alt->value_.begin()->second);
    }

    // Lenses the maker notes name by number (Canon, Nikon, ...), as Exiv2 prints them; an
    // unknown number prints as "(123)" and says nothing.
    QString makerNoteLens() const
    {
        const auto it = Exiv2::lensName(m_exif);
        if (it == m_exif.end())
            return {};
        const QString text = decodeText(it->print(&m_exif)).trimmed();
        return text.startsWith(u'(') ? QString() : text;
    }

    static std::optional<GpsCoordinate> gps(const Exiv2::ExifData& exif, const char* key,
                                            const char* refKey)
    {
        const auto it = exif.findKey(Exiv2::ExifKey(key));
        if (it == exif.end() || it->count() < 1)
            return std::nullopt;
        GpsCoordinate c;
        for (long i = 0; i < 3 && i < it->count(); ++i)
            c.degreesMinutesSeconds[size_t(i)] = *rationalOf(it->value(), i);
        const auto ref = exif.findKey(Exiv2::ExifKey(refKey));
        const QString text = ref == exif.end() ? QString() : decodeText(ref->toString()).trimmed();
        if (!text.isEmpty())
            c.reference = text.at(0);
        return c;
    }

    // EXIF's position first; phones and photo managers also write it, or only, into XMP
    // ("55,45.348N"), which Exiv2 turns into EXIF's form. Both coordinates from one place.
    void readPosition(PictureMetadata& m) const
    {
        constexpr const char* lat = "Exif.GPSInfo.GPSLatitude";
        constexpr const char* latRef = "Exif.GPSInfo.GPSLatitudeRef";
        constexpr const char* lon = "Exif.GPSInfo.GPSLongitude";
        constexpr const char* lonRef = "Exif.GPSInfo.GPSLongitudeRef";
        m.latitude = gps(m_exif, lat, latRef);
        m.longitude = gps(m_exif, lon, lonRef);
        if (m.latitude && m.longitude)
            return;
        const auto xmpLat = m_xmp.findKey(Exiv2::XmpKey("Xmp.exif.GPSLatitude"));
        const auto xmpLon = m_xmp.findKey(Exiv2::XmpKey("Xmp.exif.GPSLongitude"));
        if (xmpLat == m_xmp.end() || xmpLon == m_xmp.end())
            return;
        try {
            // Only the position is converted, not the rest of the XMP.
            Exiv2::XmpData position;
            position.add(*xmpLat);
            position.add(*xmpLon);
            Exiv2::ExifData converted;
            Exiv2::copyXmpToExif(position, converted);
            auto latitude = gps(converted, lat, latRef);
            auto longitude = gps(converted, lon, lonRef);
            if (latitude && longitude) {
                m.latitude = latitude;
                m.longitude = longitude;
            }
        } catch (const std::exception&) {
            // A position that does not convert is no position; the rest of the file still reads.
        }
    }

    // Date and time are taken from the same candidate, so a day from one source is never paired
    // with an hour from another. A text that yields no date is passed over for the next, and if
    // none does, both fields stay unset.
    void readDate(PictureMetadata& m) const
    {
        const QString iptcDate = iptc("Iptc.Application2.DateCreated");
        const QString iptcTime = iptc("Iptc.Application2.TimeCreated");
        // The moment of taking comes first and that of digitising last. IPTC keeps day and time in
        // two datasets, joined here as in 2024-05-01T10:20:30.
        const QString candidates[] = {
            exif("Exif.Photo.DateTimeOriginal"),
            xmp("Xmp.exif.DateTimeOriginal"),
            xmp("Xmp.photoshop.DateCreated"),
            iptcTime.isEmpty() ? iptcDate : iptcDate + u'T' + iptcTime,
            exif("Exif.Photo.DateTimeDigitized"),
        };
        for (const QString& text : candidates) {
            const MetadataDateTime parsed = parseMetadataDateTime(text);
            if (parsed.date) {
                m.dateTaken = parsed.date;
                m.timeTaken = parsed.time;
                return;
            }
        }
    }

    // The sources are added up, not ranked: a word present in XMP and IPTC is appended twice.
    void readKeywords(PictureMetadata& m) const
    {
        const auto subject = m_xmp.findKey(Exiv2::XmpKey("Xmp.dc.subject"));
        if (subject != m_xmp.end()) {
            for (long i = 0; i < subject->count(); ++i)
                m.keywords.append(QString::fromStdString(subject->toString(i)));
        }
        // IPTC repeats the dataset for each keyword, and findKey() would give only the first.
        for (const Exiv2::Iptcdatum& d : m_iptc) {
            if (d.key() == "Iptc.Application2.Keywords")
                m.keywords.append(iptcText(d));
        }
        // Windows keeps all the words in one string: "sea;sun" gives two keywords.
        const QString xp = exifUtf16("Exif.Image.XPKeywords");
        if (!xp.isEmpty())
            m.keywords.append(xp.split(u';'));
    }

    const Exiv2::ExifData& m_exif;
    const Exiv2::IptcData& m_iptc;
    const Exiv2::XmpData& m_xmp;
    bool m_iptcUtf8 = false;
};

std::optional<PictureMetadata> readFrom(Exiv2::BasicIo::AutoPtr io)
{
    initialiseExiv2();
    try {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(io);
        if (!image.get())
            return PictureMetadata{}; // a type Exiv2 does not know holds no metadata it reads
        {
            const auto locked = lockXmpToolkit();
            image->readMetadata();
        }
        return MetadataWalk(*image).read();
    } catch (const std::exception&) {
        // Exiv2's errors and the allocations a malformed length asked for.
        return std::nullopt;
    }
}

} // namespace

std::optional<PictureMetadata> readPictureMetadata(const QString& path)
{
    // Regular files only: a pipe would block the reader, a device never ends.
    const std::optional<FileStatus> info = fileStatus(path);
    const QByteArray bytes = fileNameToBytes(path);
    if (!info || !info->isFile || ::access(bytes.constData(), R_OK) != 0)
        return std::nullopt;
    // FileIo, never the factory's path form: that one fetches "http://..." from the network.
    return readFrom(Exiv2::BasicIo::AutoPtr(new Exiv2::FileIo(bytes.toStdString())));
}

// MemIo reads from the caller's bytes, which must stay alive until readFrom() returns; the walk is
// over by then.
std::optional<PictureMetadata> readPictureMetadata(const QByteArray& data)
{
    return readFrom(Exiv2::BasicIo::AutoPtr(new Exiv2::MemIo(
        reinterpret_cast<const Exiv2::byte*>(data.constData()), long(data.size()))));
}

} // namespace lmx

#pragma GCC diagnostic pop
