#include "imaging/FreedesktopThumbnails.h"

#include <QCryptographicHash>
#include <QDir>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

namespace lmx {

FreedesktopThumbnails::FreedesktopThumbnails(QString root) : m_root(std::move(root))
{
    if (m_root.isEmpty())
        m_root = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                 QStringLiteral("/thumbnails");
}

QString FreedesktopThumbnails::uriOf(const QString& absolutePath)
{
    return QString::fromLatin1(QUrl::fromLocalFile(absolutePath).toEncoded());
}

QString FreedesktopThumbnails::fileNameOf(const QString& absolutePath)
{
    const QByteArray hash =
        QCryptographicHash::hash(uriOf(absolutePath).toUtf8(), QCryptographicHash::Md5);
    return QString::fromLatin1(hash.toHex()) + QStringLiteral(".png");
}

QString FreedesktopThumbnails::flavourFor(int side)
{
    if (side <= 128)
        return QStringLiteral("normal");
    if (side <= 256)
        return QStringLiteral("large");
    return {};
}

int FreedesktopThumbnails::flavourSide(const QString& flavour)
{
    return flavour == u"normal" ? 128 : flavour == u"large" ? 256 : 0;
}

QString FreedesktopThumbnails::thumbnailPath(const QString& flavour,
                                             const QString& absolutePath) const
{
    return m_root + u'/' + flavour + u'/' + fileNameOf(absolutePath);
}

FreedesktopThumbnails::Found FreedesktopThumbnails::find(const QString& absolutePath,
                                                         const QDateTime& lastModified,
                                                         int side) const
{
    const QString uri = uriOf(absolutePath);
    const QString mtime = QString::number(lastModified.toSecsSinceEpoch());
    for (const QString& flavour : {QStringLiteral("normal"), QStringLiteral("large")}) {
        if (flavourSide(flavour) < side)
            continue;
        QImageReader reader(thumbnailPath(flavour, absolutePath), "png");
        if (!reader.canRead())
            continue;
        if (reader.text(QStringLiteral("Thumb::URI")) != uri ||
            reader.text(QStringLiteral("Thumb::MTime")) != mtime)
            continue;
        Found found;
        bool wOk = false, hOk = false;
        const int w = reader.text(QStringLiteral("Thumb::Image::Width")).toInt(&wOk);
        const int h = reader.text(QStringLiteral("Thumb::Image::Height")).toInt(&hOk);
        found.image = reader.read();
        if (found.image.isNull())
            continue;
        if (wOk && hOk && w > 0 && h > 0)
            found.originalSize = QSize(w, h);
        // A thumbnail smaller than asked is only good when the picture itself is that small.
        const int longer = std::max(found.image.width(), found.image.height());
        const int originalLonger =
            found.originalSize.isValid()
                ? std::max(found.originalSize.width(), found.originalSize.height())
                : -1;
        if (longer < side && originalLonger != longer)
            continue;
        return found;
    }
    return {};
}

bool FreedesktopThumbnails::store(const QString& flavour, const QString& absolutePath,
                                  const QDateTime& lastModified, qint64 fileSize,
                                  QSize originalSize, const QImage& image) const
{
    if (flavour.isEmpty() || image.isNull() || isInside(absolutePath))
        return false;
    const QString dir = m_root + u'/' + flavour;
    if (!QDir().mkpath(dir))
        return false;
    QFile::setPermissions(m_root,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile::setPermissions(dir,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QSaveFile file(thumbnailPath(flavour, absolutePath));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QImageWriter writer(&file, "png");
    writer.setText(QStringLiteral("Thumb::URI"), uriOf(absolutePath));
    writer.setText(QStringLiteral("Thumb::MTime"),
                   QString::number(lastModified.toSecsSinceEpoch()));
    writer.setText(QStringLiteral("Thumb::Size"), QString::number(fileSize));
    if (originalSize.isValid()) {
        writer.setText(QStringLiteral("Thumb::Image::Width"),
                       QString::number(originalSize.width()));
        writer.setText(QStringLiteral("Thumb::Image::Height"),
                       QString::number(originalSize.height()));
    }
    writer.setText(QStringLiteral("Software"), QStringLiteral("Lumarex"));
    if (!writer.write(image)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool FreedesktopThumbnails::isInside(const QString& absolutePath) const
{
    return absolutePath.startsWith(m_root + u'/');
}

} // namespace lmx
