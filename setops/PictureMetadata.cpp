/*
 * Turns the raw metadata of a picture into the short texts that fill a record's field.
 * metadataText() picks a helper by source; each helper cleans or checks its values and gives an
 * empty text when nothing usable is left, so bad metadata is dropped without an error.
 * parseMetadataDateTime() works the other way, from stored text to date and time. The functions
 * keep no state besides the constant table of sources.
 */
#include "setops/PictureMetadata.h"

#include <QSet>

#include <cmath>

namespace lmx {

namespace {

QString cleanText(QStringView text)
{
    QString out;
    out.reserve(text.size());
    bool blank = false;
    for (QChar c : text) {
        // A NUL ends an EXIF string; what follows is padding.
        if (c == u'\0')
            break;
        if (c.isSpace() || c.category() == QChar::Other_Control) {
            // The blank is only noted here and written before the next visible character, so runs
            // shrink to one and blanks at either end vanish: "  Red   Sea " becomes "Red Sea".
            blank = !out.isEmpty();
            continue;
        }
        if (blank)
            out += u' ';
        blank = false;
        out += c;
    }
    return out;
}

std::optional<double> valueOf(const std::optional<Rational>& r)
{
    if (!r || r->denominator == 0)
        return std::nullopt;
    const double v = double(r->numerator) / double(r->denominator);
    // Zero and negative values count as absent too: a time of 0 would otherwise divide by zero in
    // exposureText().
    if (!std::isfinite(v) || v <= 0)
        return std::nullopt;
    return v;
}

// One decimal at most, with a point whatever the locale: "5.6", "8", "0.3".
QString oneDecimal(double v)
{
    QString text = QString::number(v, 'f', 1);
    if (text.endsWith(QStringLiteral(".0")))
        text.chop(2);
    return text;
}

QString exposureText(const PictureMetadata& m)
{
    QStringList parts;
    // 1/250 gives 0.004, and 1/0.004 rounds back to 250; 0.25 itself still reads "1/4 с", while
    // 0.3 reads "0.3 с".
    if (const std::optional<double> t = valueOf(m.exposureTime)) {
        // Short times as the fraction cameras show; from a quarter second on, seconds.
        if (*t < 0.25001)
            parts.append(QStringLiteral("1/%1 с").arg(qRound64(1.0 / *t)));
        else
            parts.append(oneDecimal(*t) + QStringLiteral(" с"));
    }
    std::optional<double> f = valueOf(m.fNumber);
    if (!f) {
        // The aperture value is a base-2 logarithm: f = 2^(av/2), so 6 gives f/8 and 5 gives
        // 5.657, shown as f/5.7. The bound of 32 keeps f below 65536.
        if (const std::optional<double> av = valueOf(m.apertureValue); av && *av < 32)
            f = std::pow(2.0, *av / 2.0);
    }
    if (f)
        parts.append(QStringLiteral("f/") + oneDecimal(*f));
    if (m.iso && *m.iso > 0)
        parts.append(QStringLiteral("ISO %1").arg(*m.iso));
    return parts.join(QStringLiteral(", "));
}

std::optional<double> degrees(const std::optional<GpsCoordinate>& c, double limit)
{
    if (!c)
        return std::nullopt;
    const auto& dms = c->degreesMinutesSeconds;
    if (dms[0].denominator == 0)
        return std::nullopt;
    // 55, 45 and 20.88 add up as 55 + 45/60 + 20.88/3600 = 55.7558. The scale grows even past a
    // skipped part, so seconds stay seconds when the minutes are unused.
    double value = 0;
    double scale = 1;
    for (const Rational& part : dms) {
        // Writers leave unused minutes or seconds as 0/0.
        if (part.denominator != 0) {
            const double v = double(part.numerator) / double(part.denominator);
            // The hemisphere alone carries the sign, so a negative part is refused.
            if (!std::isfinite(v) || v < 0)
                return std::nullopt;
            value += v / scale;
        } else if (part.numerator != 0) {
            // A nonzero number over zero is damage, unlike 0/0, and drops the coordinate.
            return std::nullopt;
        }
        scale *= 60;
    }
    if (value > limit)
        return std::nullopt;
    const char16_t ref = c->reference.toUpper().unicode();
    return ref == u'S' || ref == u'W' ? -value : value;
}

QString coordinateText(double v)
{
    QString text = QString::number(v, 'f', 4);
    // A tiny southern or western value such as -0.00001 rounds to "-0.0000"; the sign is taken
    // off.
    if (text == QStringLiteral("-0.0000"))
        text.remove(0, 1);
    return text;
}

QString gpsText(const PictureMetadata& m)
{
    const std::optional<double> lat = degrees(m.latitude, 90);
    const std::optional<double> lon = degrees(m.longitude, 180);
    // Half a position is of no use, so one bad coordinate drops both.
    if (!lat || !lon)
        return {};
    return coordinateText(*lat) + QStringLiteral(", ") + coordinateText(*lon);
}

QString cameraText(const PictureMetadata& m)
{
    const QString make = cleanText(m.make);
    const QString model = cleanText(m.model);
    if (make.isEmpty() || model.isEmpty())
        return make.isEmpty() ? model : make;
    // Most models already begin with their maker ("Canon" / "Canon EOS 5D", "NIKON
    // CORPORATION" / "NIKON D750"): the maker once is enough.
    const QString firstWord = make.section(u' ', 0, 0);
    if (model.startsWith(firstWord, Qt::CaseInsensitive))
        return model;
    return make + u' ' + model;
}

QString keywordsText(const PictureMetadata& m)
{
    QStringList unique;
    QSet<QString> seen;
    for (const QString& keyword : m.keywords) {
        // Cleaning comes before the comparison, so "Sea" and " sea " are one keyword; the spelling
        // met first is kept.
        const QString clean = cleanText(keyword);
        if (clean.isEmpty() || seen.contains(clean.toCaseFolded()))
            continue;
        seen.insert(clean.toCaseFolded());
        unique.append(clean);
    }
    return unique.join(QStringLiteral(", "));
}

QString dateText(const PictureMetadata& m, bool withTime)
{
    if (!m.dateTaken)
        return {};
    QString text = m.dateTaken->toString(QStringLiteral("dd.MM.yyyy"));
    if (withTime && m.timeTaken)
        text += u' ' + m.timeTaken->toString(QStringLiteral("HH:mm:ss"));
    return text;
}

// Reads `count` digits at `pos`; -1 when they are not all digits.
int digitsAt(QStringView text, qsizetype pos, int count)
{
    // This test comes first so that at() stays inside the text; a text too short thus reads as not
    // digits.
    if (pos + count > text.size())
        return -1;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const QChar c = text.at(pos + i);
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

} // namespace

const QList<MetadataSourceInfo>& metadataSources()
{
    static const QList<MetadataSourceInfo> sources{
        {MetadataSource::DateTaken, QStringLiteral("date"), QStringLiteral("Дата съёмки"),
         QStringLiteral("14.07.2023")},
        {MetadataSource::DateTimeTaken, QStringLiteral("datetime"),
         QStringLiteral("Дата и время съёмки"), QStringLiteral("14.07.2023 18:05:09")},
        {MetadataSource::Camera, QStringLiteral("camera"),
         QStringLiteral("Фотоаппарат (производитель и модель)"),
         QStringLiteral("Canon EOS 5D Mark IV")},
        {MetadataSource::Lens, QStringLiteral("lens"), QStringLiteral("Объектив"),
         QStringLiteral("EF24-70mm f/2.8L II USM")},
        {MetadataSource::Exposure, QStringLiteral("exposure"),
         QStringLiteral("Экспозиция (выдержка, диафрагма, ISO)"),
         QStringLiteral("1/250 с, f/5.6, ISO 200")},
        {MetadataSource::GpsPosition, QStringLiteral("gps"), QStringLiteral("Координаты GPS"),
         QStringLiteral("55.7558, 37.6173")},
        {MetadataSource::Title, QStringLiteral("title"),
         QStringLiteral("Название или описание изображения"), QStringLiteral("Закат над рекой")},
        {MetadataSource::Keywords, QStringLiteral("keywords"), QStringLiteral("Ключевые слова"),
         QStringLiteral("закат, река, лето")},
    };
    return sources;
}

std::optional<MetadataSource> metadataSourceFromName(QStringView toolName)
{
    for (const MetadataSourceInfo& info : metadataSources()) {
        // An exact match, case included: "gps" is found, "GPS" is not.
        if (info.toolName == toolName)
            return info.source;
    }
    return std::nullopt;
}

QString metadataText(const PictureMetadata& metadata, MetadataSource source)
{
    switch (source) {
    case MetadataSource::DateTaken:
        return dateText(metadata, false);
    case MetadataSource::DateTimeTaken:
        return dateText(metadata, true);
    case MetadataSource::Camera:
        return cameraText(metadata);
    case MetadataSource::Lens:
        return cleanText(metadata.lens);
    case MetadataSource::Exposure:
        return exposureText(metadata);
    case MetadataSource::GpsPosition:
        return gpsText(metadata);
    case MetadataSource::Title: {
        const QString title = cleanText(metadata.title);
        // A title of blanks alone is empty once cleaned and gives way to the description.
        return title.isEmpty() ? cleanText(metadata.description) : title;
    }
    case MetadataSource::Keywords:
        return keywordsText(metadata);
    }
    return {};
}

MetadataDateTime parseMetadataDateTime(QStringView text)
{
    text = text.trimmed();
    const int year = digitsAt(text, 0, 4);
    const int month = digitsAt(text, 5, 2);
    const int day = digitsAt(text, 8, 2);
    if (year < 0 || month < 0 || day < 0)
        return {};
    // Two digits read at 8 prove at least 10 characters, so at(4) and at(7) are in range.
    const QChar sep1 = text.at(4), sep2 = text.at(7);
    if (sep1 != sep2 || (sep1 != u':' && sep1 != u'-'))
        return {};
    const QDate date(year, month, day);
    if (!date.isValid() || year == 0)
        return {};
    MetadataDateTime result;
    result.date = date;
    if (text.size() == 10)
        return result;
    // From here on a faulty time costs only the time: the date already found is returned.
    if (text.at(10) != u' ' && text.at(10) != u'T')
        return result;
    const int hour = digitsAt(text, 11, 2);
    const int minute = digitsAt(text, 14, 2);
    // minute is tested before at(13) is read: its digits at 14 prove that the text reaches that
    // far.
    if (hour < 0 || minute < 0 || text.at(13) != u':')
        return result;
    int second = 0;
    // Seconds are optional: "2023:07:14 18:05" gives 18:05:00. Whatever follows them, such as a
    // zone or a fraction, is not read.
    if (text.size() > 16 && text.at(16) == u':') {
        second = digitsAt(text, 17, 2);
        if (second < 0)
            return result;
    }
    const QTime time(hour, minute, second);
    if (time.isValid())
        result.time = time;
    return result;
}

} // namespace lmx
