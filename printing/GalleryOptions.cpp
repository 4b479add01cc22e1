#include "printing/GalleryOptions.h"

#include <QImageWriter>

namespace lmx {

QString GalleryOptions::extension() const
{
    return format == GalleryFormat::Webp ? QStringLiteral("webp") : QStringLiteral("jpg");
}

bool GalleryOptions::canWrite(GalleryFormat format)
{
    const QByteArray name = format == GalleryFormat::Webp ? "webp" : "jpeg";
    return QImageWriter::supportedImageFormats().contains(name);
}

QString GalleryOptions::formatName(GalleryFormat format)
{
    return format == GalleryFormat::Webp ? QStringLiteral("webp") : QStringLiteral("jpeg");
}

} // namespace lmx
