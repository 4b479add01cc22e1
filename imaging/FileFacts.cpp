#include "imaging/FileFacts.h"

#include "imaging/DecodedImage.h"
#include "platform/FileByPath.h"

#include <QDir>

namespace lmx {
namespace {

QString dateText(const QDateTime& time, const QString& format)
{
    if (!time.isValid())
        return {};
    return time.toLocalTime().toString(format);
}

QString kilobytes(quint64 bytes)
{
    // A kilobyte is 1024 bytes here, so 1536 bytes gives "1.50".
    return QString::asprintf("%.2f", double(bytes) / 1024.0);
}

} // namespace

std::optional<FileFacts> FileFacts::read(const QString& path, const DecodedImage& image)
{
    QString native = path;
    if (!QDir::isAbsolutePath(native))
        native.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const std::optional<FileStatus> info = fileStatus(native);
    if (!info)
        return std::nullopt;
    FileFacts facts;
    facts.width = image.width();
    facts.height = image.height();
    facts.depth = shownDepth(path, image.depth());
    facts.fileSize = quint64(info->size);
    facts.created = info->created;
    facts.lastWrite = info->lastModified;
    facts.lastAccess = info->lastRead;
    return facts;
}

int FileFacts::shownDepth(const QString& path, int decodedDepth)
{
    // Only the name decides: "A.GIF" gives 8 even if the picture was decoded at 32 bits.
    const QString tail = path.right(4).toLower();
    if (tail == u".ico")
        return 4;
    if (tail == u".gif")
        return 8;
    return decodedDepth;
}

QString FileFacts::sizeText() const
{
    return QString::asprintf("%i на %i пикселей", width, height);
}

QString FileFacts::depthText() const
{
    return QString::asprintf("%i бит на пиксель", depth);
}

QString FileFacts::fileSizeText() const
{
    return kilobytes(fileSize) + QStringLiteral(" килобайт");
}

QString FileFacts::createdText() const
{
    return dateText(created, QStringLiteral("dd.MM.yyyy, HH:mm"));
}

QString FileFacts::lastWriteText() const
{
    return dateText(lastWrite, QStringLiteral("dd.MM.yyyy, HH:mm"));
}

QString FileFacts::lastAccessText() const
{
    return dateText(lastAccess, QStringLiteral("dd.MM.yyyy"));
}

QString FileFacts::listSizeLine(int width, int height, int depth)
{
    // A released DecodedImage has zero sides, so it ends up here.
    if (width <= 0 || height <= 0)
        return QStringLiteral("-");
    return QString::asprintf("%ix%ix%ib", width, height, depth);
}

QString FileFacts::listFileSizeLine(quint64 bytes)
{
    return kilobytes(bytes) + QStringLiteral(" KB");
}

QString FileFacts::listDateLine(const QDateTime& lastWrite)
{
    return dateText(lastWrite, QStringLiteral("dd.MM.yyyy HH:mm"));
}

FileFactTexts FileFactTexts::forImage(const QString& path, const DecodedImage& image)
{
    FileFactTexts texts;
    if (image.isEmpty()) {
        const QString dash = QStringLiteral("-");
        texts = {dash, dash, dash, dash, dash, dash};
        return texts;
    }
    // The file may have vanished since its picture was decoded; the texts then stay
    // default-constructed, which is empty.
    const std::optional<FileFacts> facts = FileFacts::read(path, image);
    if (!facts)
        return texts;
    texts.size = facts->sizeText();
    texts.depth = facts->depthText();
    texts.fileSize = facts->fileSizeText();
    texts.created = facts->createdText();
    texts.lastWrite = facts->lastWriteText();
    texts.lastAccess = facts->lastAccessText();
    return texts;
}

} // namespace lmx
