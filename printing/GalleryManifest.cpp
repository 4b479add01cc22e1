#include "printing/GalleryManifest.h"

#include "platform/AtomicFile.h"
#include "platform/RegularFile.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

using namespace Qt::StringLiterals;

namespace lmx {

namespace {

constexpr int kVersion = 1;
constexpr qint64 kMaxManifestBytes = 64LL << 20;

QJsonArray sizeToJson(QSize s)
{
    return QJsonArray{s.width(), s.height()};
}

QSize sizeFromJson(const QJsonValue& v)
{
    const QJsonArray a = v.toArray();
    if (a.size() != 2)
        return {};
    const int w = a.at(0).toInt(-1), h = a.at(1).toInt(-1);
    return w > 0 && h > 0 ? QSize(w, h) : QSize();
}

// A whole number that a JSON number holds exactly; `otherwise` for anything else (a number
// past 2^53, a fraction, text), which a cast would turn into anything.
qint64 wholeNumber(const QJsonValue& v, qint64 otherwise)
{
    constexpr double kExact = 9007199254740992.0;
    if (!v.isDouble())
        return otherwise;
    const double d = v.toDouble();
    if (!(d >= -kExact && d <= kExact) || d != std::floor(d))
        return otherwise;
    return qint64(d);
}

bool isPictureId(const QString& id)
{
    if (id.isEmpty() || id.size() > 64)
        return false;
    for (QChar c : id)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    return true;
}

} // namespace

GalleryManifest GalleryManifest::read(const QString& folder)
{
    GalleryManifest manifest;
    const RegularFileRead file =
        readRegularFile(QDir(folder).filePath(fileName()), kMaxManifestBytes);
    if (!file.ok())
        return manifest;
    const QJsonObject root = QJsonDocument::fromJson(file.bytes).object();
    if (root.value(u"version"_s).toInt() != kVersion)
        return manifest;
    const QJsonObject pictures = root.value(u"pictures"_s).toObject();
    for (auto it = pictures.begin(); it != pictures.end(); ++it) {
        const QJsonObject o = it.value().toObject();
        Entry e;
        e.source = o.value(u"source"_s).toString();
        e.size = wholeNumber(o.value(u"size"_s), -2);
        e.modifiedMs = wholeNumber(o.value(u"modified"_s), 0);
        e.settings = o.value(u"settings"_s).toString();
        e.ok = o.value(u"ok"_s).toBool();
        if (e.ok) {
            e.full = sizeFromJson(o.value(u"full"_s));
            e.small = sizeFromJson(o.value(u"small"_s));
            e.large = sizeFromJson(o.value(u"large"_s));
        }
        const bool sizesKnown = !e.full.isEmpty() && !e.small.isEmpty() && !e.large.isEmpty();
        if (!isPictureId(it.key()) || e.source.isEmpty() || e.size < -1 || e.settings.isEmpty() ||
            (e.ok && !sizesKnown))
            continue;
        manifest.entries.insert(it.key(), e);
    }
    return manifest;
}

bool GalleryManifest::write(const QString& folder, QString* error) const
{
    QJsonObject pictures;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        const Entry& e = it.value();
        QJsonObject o{{u"source"_s, e.source},
                      {u"size"_s, double(e.size)},
                      {u"modified"_s, double(e.modifiedMs)},
                      {u"settings"_s, e.settings},
                      {u"ok"_s, e.ok}};
        if (e.ok) {
            o.insert(u"full"_s, sizeToJson(e.full));
            o.insert(u"small"_s, sizeToJson(e.small));
            o.insert(u"large"_s, sizeToJson(e.large));
        }
        pictures.insert(it.key(), o);
    }
    const QJsonObject root{{u"version"_s, kVersion}, {u"pictures"_s, pictures}};
    AtomicFile file(QDir(folder).filePath(fileName()));
    if (file.open() && file.write(QJsonDocument(root).toJson(QJsonDocument::Compact)) &&
        file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

} // namespace lmx
