#include "imaging/RawPreview.h"

#include "imaging/RawProtocol.h"
#include "platform/HelperProcess.h"

#include <QProcess>

#include <cstring>

namespace lmx {
namespace {

using rawprotocol::Answer;
using rawprotocol::Kind;

// LibRaw's orientation codes (bit 2 transposes, bit 1 flips rows, bit 0 columns) as Exif's.
int exifOrientation(int flip)
{
    static constexpr int kExif[8] = {1, 2, 4, 3, 5, 8, 6, 7};
    return flip >= 0 && flip < 8 ? kExif[flip] : 1;
}

// Where the file's preview lies, as the helper saw it; nothing when it did not answer, or its
// answer points outside the file. The preview's bytes are then taken from `data` itself.
struct Located
{
    Kind kind = Kind::None;
    QByteArrayView bytes;
    Answer answer{};
};

Located locate(QByteArrayView data, qint64 budgetBytes)
{
    static const QString helper =
        findHelperProgram(QStringLiteral("lumarex-raw"), "LUMAREX_RAW_HELPER");
    if (helper.isEmpty() || data.isEmpty())
        return {};
    QProcess process;
    // LibRaw's tables and its copy of the file, beside what the budget allows the preview.
    prepareHelperProcess(process,
                         {10000, std::max<qint64>(budgetBytes, 64 << 20) * 2 + data.size()},
                         "LUMAREX_RAW_STDERR");
    process.start(helper, {QString::number(budgetBytes)});
    if (!process.waitForStarted(10000))
        return {};
    qint64 written = 0;
    while (written < data.size()) {
        const qint64 put = process.write(data.data() + written, data.size() - written);
        if (put < 0)
            break;
        written += put;
        if (!process.waitForBytesWritten(10000))
            break;
    }
    process.closeWriteChannel();
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        stopHelperProcess(process);
        return {};
    }
    const QByteArray out = process.readAllStandardOutput();
    Located found;
    if (out.size() != qsizetype(sizeof(Answer)))
        return {};
    std::memcpy(&found.answer, out.constData(), sizeof(Answer));
    const Answer& a = found.answer;
    if (std::memcmp(a.magic, rawprotocol::kMagic, sizeof a.magic) != 0)
        return {};
    const Kind kind = Kind(a.kind);
    qint64 length = 0;
    if (kind == Kind::Jpeg)
        length = qint64(std::min<std::uint64_t>(a.length, std::uint64_t(data.size()) + 1));
    else if (kind == Kind::Rgb8 && a.thumbWidth > 0 && a.thumbHeight > 0 && a.thumbWidth <= 65535 &&
             a.thumbHeight <= 65535)
        length = qint64(a.thumbWidth) * a.thumbHeight * 3;
    else
        return {};
    // A preview cut short by the file's end is refused, not padded.
    if (length <= 0 || a.offset > std::uint64_t(data.size()) ||
        std::uint64_t(length) > std::uint64_t(data.size()) - a.offset)
        return {};
    found.kind = kind;
    found.bytes = data.sliced(qsizetype(a.offset), length);
    return found;
}

} // namespace

bool RawPreview::hasPreview(QByteArrayView data)
{
    return locate(data, 64LL << 20).kind != Kind::None;
}

std::optional<RawPreview> RawPreview::read(QByteArrayView data, qint64 budgetBytes)
{
    const Located found = locate(data, budgetBytes);
    if (found.kind == Kind::None)
        return std::nullopt;
    const Answer& a = found.answer;
    // Its pixels as the decoder will hold them and as a picture.
    if (qint64(std::max(a.thumbWidth, 0)) * std::max(a.thumbHeight, 0) * (3 + 4) > budgetBytes)
        return std::nullopt;
    RawPreview preview;
    if (found.kind == Kind::Jpeg) {
        if (!found.bytes.startsWith(QByteArrayView("\xFF\xD8", 2)))
            return std::nullopt;
        preview.jpeg = found.bytes.toByteArray();
    } else {
        const int width = a.thumbWidth;
        const int height = a.thumbHeight;
        QImage bitmap(width, height, QImage::Format_RGB888);
        if (bitmap.isNull())
            return std::nullopt;
        for (int y = 0; y < height; ++y)
            memcpy(bitmap.scanLine(y), found.bytes.data() + qsizetype(y) * width * 3,
                   size_t(width) * 3);
        preview.bitmap = std::move(bitmap);
    }
    preview.orientation = exifOrientation(a.flip);
    preview.size = QSize(std::max(a.width, 0), std::max(a.height, 0));
    if (preview.orientation >= 5)
        preview.size.transpose();
    return preview;
}

} // namespace lmx
