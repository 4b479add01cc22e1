#pragma once

#include <QChar>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QTime>

#include <array>
#include <optional>

namespace lmx {

// A value as the picture stores it; a zero denominator is no value.
struct Rational
{
    qint64 numerator = 0;
    qint64 denominator = 0;
};

// Degrees, minutes and seconds with their hemisphere ('N', 'S', 'E', 'W'; null when absent).
struct GpsCoordinate
{
    std::array<Rational, 3> degreesMinutesSeconds{};
    QChar reference;
};

// What a picture says about itself, as its metadata stores it. Texts are decoded but not yet
// cleaned; empty means absent.
struct PictureMetadata
{
    std::optional<QDate> dateTaken;
    std::optional<QTime> timeTaken;
    QString make;
    QString model;
    QString lens;
    std::optional<Rational> exposureTime; // seconds
    std::optional<Rational> fNumber;
    std::optional<Rational> apertureValue; // APEX, when the f-number itself is missing
    std::optional<qint64> iso;
    std::optional<GpsCoordinate> latitude;
    std::optional<GpsCoordinate> longitude;
    QString title;
    QString description;
    QStringList keywords;
};

// What a field can be filled with.
enum class MetadataSource {
    DateTaken,
    DateTimeTaken,
    Camera,
    Lens,
    Exposure,
    GpsPosition,
    Title,
    Keywords,
};

struct MetadataSourceInfo
{
    MetadataSource source;
    QString toolName; // lumarex-tool fill-metadata --source
    QString label;    // the dialog's list
    QString example;
};

// Every source, in the order the dialog lists them.
const QList<MetadataSourceInfo>& metadataSources();
std::optional<MetadataSource> metadataSourceFromName(QStringView toolName);

// The text one source gives for a picture; empty when the picture has no such metadata. Dates
// read "14.07.2023" (and "14.07.2023 18:05:09"), so that sorting by date reads them; exposure
// "1/250 с, f/5.6, ISO 200"; a position "55.7558, 37.6173", south and west negative; keywords
// joined by ", ". Line breaks and control characters become blanks, runs of blanks one.
QString metadataText(const PictureMetadata& metadata, MetadataSource source);

// A date as pictures store it: "2023:07:14 18:05:09" (EXIF), "2023-07-14T18:05:09+03:00"
// (XMP, a zone is ignored: the time is the camera's clock), "2023-07-14" (IPTC). A time
// without a valid date, an impossible date and "0000:00:00" are nothing.
struct MetadataDateTime
{
    std::optional<QDate> date;
    std::optional<QTime> time;
};
MetadataDateTime parseMetadataDateTime(QStringView text);

} // namespace lmx
