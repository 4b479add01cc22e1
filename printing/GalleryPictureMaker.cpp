#include "printing/GalleryPictureMaker.h"

#include "imaging/ImageDecoder.h"
#include "imaging/JpegEncoder.h"
#include "platform/AtomicFile.h"
#include "platform/FileByPath.h"
#include "platform/FileNameBytes.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QImageWriter>
#include <QPainter>
#include <QStringBuilder>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace lmx {

namespace {

QImage fitted(const QImage& image, int side)
{
    const int w = image.width(), h = image.height();
    if (w <= side && h <= side)
        return image;
    // Each side at least one pixel, however long and thin the picture.
    const QSize target = w >= h ? QSize(side, std::max(1, int(qint64(h) * side / w)))
                                : QSize(std::max(1, int(qint64(w) * side / h)), side);
    return image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// JPEG has no transparency: what is transparent shows on white, as on the page.
QImage opaque(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    return flat;
}

} // namespace

GalleryPictureMaker::GalleryPictureMaker(const GalleryOptions& options, const QString& folder)
    : m_options(options), m_folder(folder)
{
    m_settingsKey = u"%1 q%2 %3 %4 %5"_s.arg(GalleryOptions::formatName(options.format))
                        .arg(options.quality)
                        .arg(options.longestSide)
                        .arg(GalleryOptions::kSmallThumbnailSide)
                        .arg(GalleryOptions::kLargeThumbnailSide);
}

QString GalleryPictureMaker::pictureId(const QString& source)
{
    const QByteArray path = fileNameToBytes(QDir::cleanPath(source));
    return QString::fromLatin1(
        QCryptographicHash::hash(path, QCryptographicHash::Sha256).toHex().left(24));
}

QString GalleryPictureMaker::fullName(const QString& id) const
{
    return u"images/"_s % id % u'.' % m_options.extension();
}

QString GalleryPictureMaker::smallName(const QString& id) const
{
    return u"thumbs/"_s % id % u"-s."_s % m_options.extension();
}

QString GalleryPictureMaker::largeName(const QString& id) const
{
    return u"thumbs/"_s % id % u"-l."_s % m_options.extension();
}

GalleryManifest::Entry GalleryPictureMaker::currentState(const QString& source) const
{
    GalleryManifest::Entry e;
    e.source = source;
    e.settings = m_settingsKey;
    if (const auto status = fileStatus(source); status && status->isFile) {
        e.size = status->size;
        e.modifiedMs = status->lastModified.toMSecsSinceEpoch();
    }
    return e;
}

bool GalleryPictureMaker::isCurrent(const GalleryManifest::Entry& made,
                                    const GalleryManifest::Entry& now, const QString& id) const
{
    if (made.source != now.source || made.size != now.size || made.modifiedMs != now.modifiedMs ||
        made.settings != now.settings)
        return false;
    if (!made.ok)
        return true;
    const QDir dir(m_folder);
    for (const QString& name : {fullName(id), smallName(id), largeName(id)}) {
        const auto status = fileStatus(dir.filePath(name));
        if (!status || !status->isFile || status->size == 0)
            return false;
    }
    return true;
}

qint64 GalleryPictureMaker::peakBytes(const QString& source) const
{
    const qint64 side = m_options.longestSide;
    // The decode, then its copy without transparency, the thumbnails and the encoded files.
    return ImageDecoder::estimatedPeakBytes(source, m_options.longestSide) + side * side * 4 +
           (2LL << 20);
}

std::optional<GalleryManifest::Entry> GalleryPictureMaker::make(const QString& source,
                                                                const QString& id,
                                                                GalleryManifest::Entry state,
                                                                QString* error) const
{
    state.ok = false;
    if (state.size < 0)
        return state;
    ImageDecoder::Result decoded = ImageDecoder::decodeFile(source, m_options.longestSide);
    if (!decoded.ok())
        return state;
    QImage full =
        m_options.format == GalleryFormat::Jpeg ? opaque(decoded.image) : std::move(decoded.image);
    decoded.image = {};
    const QImage large = fitted(full, GalleryOptions::kLargeThumbnailSide);
    const QImage small = fitted(large, GalleryOptions::kSmallThumbnailSide);
    if (!writeImage(full, fullName(id), error) || !writeImage(large, largeName(id), error) ||
        !writeImage(small, smallName(id), error))
        return std::nullopt;
    state.ok = true;
    state.full = full.size();
    state.large = large.size();
    state.small = small.size();
    return state;
}

bool GalleryPictureMaker::writeImage(const QImage& image, const QString& name, QString* error) const
{
    const QString path = QDir(m_folder).filePath(name);
    QByteArray bytes;
    if (m_options.format == GalleryFormat::Jpeg) {
        bytes = encodeJpeg(image, m_options.quality);
        if (bytes.isEmpty()) {
            if (error)
                *error = path % u": "_s % u"кодирование JPEG не удалось"_s;
            return false;
        }
    } else {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "webp");
        writer.setQuality(m_options.quality);
        if (!writer.write(image)) {
            if (error)
                *error = path % u": "_s % writer.errorString();
            return false;
        }
    }
    // Made durable with the others before the manifest or a page names it (writeGallery).
    AtomicFile file(path);
    file.setSweep(AtomicFile::Sweep::OncePerDirectory);
    file.setDeferredSync(true);
    if (file.open() && file.write(bytes) && file.commit())
        return true;
    if (error)
        *error = path % u": "_s % file.errorString();
    return false;
}

} // namespace lmx
