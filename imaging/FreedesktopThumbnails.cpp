#include "imaging/FreedesktopThumbnails.h"

#include "imaging/DecoderMessageFilter.h"

#include "platform/AtomicFile.h"
#include "platform/FileNameBytes.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QImageReader>
#include <QImageWriter>
#include <QStandardPaths>
#include <QUrl>

#include <array>

namespace lmx {
namespace {

// The cache's sizes, smallest first: a request takes the first that holds its side.
const std::array<std::pair<int, const char16_t*>, 4> kFlavours{{
    {128, u"normal"},
    {256, u"large"},
    {512, u"x-large"},
    {1024, u"xx-large"},
}};

// The checksum PNG puts after each chunk: reflected CRC-32, started from all ones and inverted at
// the end.
quint32 crc32(const QByteArray& bytes)
{
    // Built on the first call, with thread-safe initialisation. Entry n is the result of eight
    // single-bit steps on n, which lets the loop below take a whole byte at a time.
    static const auto table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 c = 0xFFFFFFFFu;
    for (char ch : bytes)
        c = table[(c ^ quint8(ch)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void appendBigEndian(QByteArray& out, quint32 value)
{
    out.append(char(value >> 24));
    out.append(char(value >> 16));
    out.append(char(value >> 8));
    out.append(char(value));
}

// The image writer cannot store keys that contain a colon ("Thumb::URI"): the text chunks
// are put in after the header chunk by hand.
QByteArray withTextChunks(const QByteArray& png,
                          const QList<std::pair<QByteArray, QByteArray>>& texts)
{
    // Signature, then the header chunk's length, type, 13 data bytes and checksum: 33 bytes, with
    // the type at offset 12. Other input gives an empty array, which store() takes as failure.
    constexpr qsizetype kAfterHeader = 8 + 4 + 4 + 13 + 4;
    if (png.size() < kAfterHeader || png.mid(12, 4) != "IHDR")
        return {};
    QByteArray chunks;
    for (const auto& [key, value] : texts) {
        const QByteArray body = "tEXt" + key + '\0' + value;
        // The length leaves out the four type bytes, while the checksum covers them. For
        // "Software" and "Lumarex" the body has 20 bytes and the length is 8 + 1 + 7 = 16.
        appendBigEndian(chunks, quint32(body.size() - 4));
        chunks += body;
        appendBigEndian(chunks, crc32(body));
    }
    return png.left(kAfterHeader) + chunks + png.mid(kAfterHeader);
}

// The encoder's output, collected; each piece first passes the pause point.
class PausingSink : public QIODevice
{
public:
    PausingSink(QByteArray& out, const std::function<void()>& pausePoint)
        : m_out(out), m_pausePoint(pausePoint)
    {}

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        m_pausePoint();
        m_out.append(data, size);
        return size;
    }

private:
    QByteArray& m_out;
    const std::function<void()>& m_pausePoint;
};

} // namespace

FreedesktopThumbnails::FreedesktopThumbnails(QString root) : m_root(std::move(root))
{
    if (m_root.isEmpty())
        m_root = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                 QStringLiteral("/thumbnails");
}

QString FreedesktopThumbnails::uriOf(const QString& absolutePath)
{
    return QString::fromLatin1(localFileUrl(absolutePath).toEncoded());
}

QString FreedesktopThumbnails::fileNameOf(const QString& absolutePath)
{
    const QByteArray hash =
        QCryptographicHash::hash(uriOf(absolutePath).toUtf8(), QCryptographicHash::Md5);
    return QString::fromLatin1(hash.toHex()) + QStringLiteral(".png");
}

QString FreedesktopThumbnails::flavourFor(int side)
{
    // Zero and negative sides also get the first flavour; store() refuses the empty string
    // returned past the last.
    for (const auto& [flavourSide, name] : kFlavours)
        if (side <= flavourSide)
            return QString::fromUtf16(name);
    return {};
}

int FreedesktopThumbnails::flavourSide(const QString& flavour)
{
    for (const auto& [flavourSide, name] : kFlavours)
        if (flavour == QStringView(name))
            return flavourSide;
    return 0;
}

QString FreedesktopThumbnails::thumbnailPath(const QString& flavour,
                                             const QString& absolutePath) const
{
    return m_root + u'/' + flavour + u'/' + fileNameOf(absolutePath);
}

FreedesktopThumbnails::Found FreedesktopThumbnails::find(const QString& absolutePath,
                                                         const QDateTime& lastModified, int side,
                                                         qint64 fileSize) const
{
    const QString uri = uriOf(absolutePath);
    const QString mtime = QString::number(lastModified.toSecsSinceEpoch());
    for (const auto& [flavourSide, name] : kFlavours) {
        if (flavourSide < side)
            continue;
        const QString flavour = QString::fromUtf16(name);
        // Keys with colons come only through the image: the reader's own text lookup splits
        // them at the first colon.
        // Any program may have written this file, or been killed while writing it.
        const DecoderMessageFilter quiet;
        QImageReader reader(thumbnailPath(flavour, absolutePath), "png");
        if (!reader.canRead())
            continue;
        Found found;
        found.image = reader.read();
        if (found.image.isNull() || found.image.text(QStringLiteral("Thumb::URI")) != uri ||
            found.image.text(QStringLiteral("Thumb::MTime")) != mtime)
            continue;
        if (fileSize >= 0) {
            bool sizeOk = false;
            const qint64 recorded =
                found.image.text(QStringLiteral("Thumb::Size")).toLongLong(&sizeOk);
            if (sizeOk && recorded != fileSize)
                continue;
        }
        bool wOk = false, hOk = false;
        const int w = found.image.text(QStringLiteral("Thumb::Image::Width")).toInt(&wOk);
        const int h = found.image.text(QStringLiteral("Thumb::Image::Height")).toInt(&hOk);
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
                                  QSize originalSize, const QImage& image,
                                  const std::function<void()>& pausePoint) const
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
    // A bare copy of the pixels: texts the picture brought along (a JPEG comment) stay out.
    const QImage bare = QImage(image.constBits(), image.width(), image.height(),
                               image.bytesPerLine(), image.format())
                            .copy();
    QByteArray encoded;
    {
        QBuffer buffer(&encoded);
        PausingSink sink(encoded, pausePoint);
        QIODevice* device = &buffer;
        if (pausePoint) {
            sink.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
            device = &sink;
        } else {
            buffer.open(QIODevice::WriteOnly);
        }
        QImageWriter writer(device, "png");
        // zlib's level 4 instead of its default 6: the encode is the larger cost of a thumbnail
        // made ahead, and a slightly larger file holds the same pixels.
        writer.setQuality(50);
        if (!writer.write(bare))
            return false;
    }
    QList<std::pair<QByteArray, QByteArray>> texts{
        {"Thumb::URI", uriOf(absolutePath).toLatin1()},
        {"Thumb::MTime", QByteArray::number(lastModified.toSecsSinceEpoch())},
        {"Thumb::Size", QByteArray::number(fileSize)},
        {"Software", "Lumarex"}};
    if (originalSize.isValid()) {
        texts.append({"Thumb::Image::Width", QByteArray::number(originalSize.width())});
        texts.append({"Thumb::Image::Height", QByteArray::number(originalSize.height())});
    }
    const QByteArray png = withTextChunks(encoded, texts);
    if (png.isEmpty())
        return false;
    // Private to the user, as the cache's convention asks; written whole or not at all.
    return AtomicFile::writeWhole(thumbnailPath(flavour, absolutePath), png, nullptr, 0600,
                                  AtomicFile::Sweep::OncePerDirectory);
}

std::optional<qint64> FreedesktopThumbnails::recordedFileSize(const QString& absolutePath) const
{
    const QString uri = uriOf(absolutePath);
    // The modification time is not compared, as the picture may have changed or gone. The smallest
    // flavour with the right URI and a non-negative size answers; a bad size only moves the search
    // on.
    for (const auto& [flavourSide, name] : kFlavours) {
        const QString flavour = QString::fromUtf16(name);
        const DecoderMessageFilter quiet;
        QImageReader reader(thumbnailPath(flavour, absolutePath), "png");
        if (!reader.canRead())
            continue;
        // The texts come before the pixels, but only the image gives keys with colons whole.
        const QImage image = reader.read();
        if (image.isNull() || image.text(QStringLiteral("Thumb::URI")) != uri)
            continue;
        bool ok = false;
        const qint64 size = image.text(QStringLiteral("Thumb::Size")).toLongLong(&ok);
        if (ok && size >= 0)
            return size;
    }
    return std::nullopt;
}

bool FreedesktopThumbnails::isInside(const QString& absolutePath) const
{
    // The added slash keeps a sibling such as "thumbnails-old" from matching. The comparison is
    // purely textual and resolves no links.
    return absolutePath.startsWith(m_root + u'/');
}

} // namespace lmx
