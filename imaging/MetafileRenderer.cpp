#include "imaging/MetafileRenderer.h"

#include "imaging/MetafileProtocol.h"
#include "platform/HelperProcess.h"

#include <QDeadlineTimer>
#include <QProcess>

#include <algorithm>
#include <cstring>

namespace lmx {
namespace {

const QString kHelperName = QStringLiteral("lumarex-metafile");

// Collects the helper's answer: the header, then the pixels straight into the picture.
class AnswerReader
{
public:
    AnswerReader(qint64 budgetBytes, int side) : m_budget(budgetBytes), m_side(side) {}

    // False as soon as the answer cannot be a picture.
    bool take(QProcess& process)
    {
        if (m_pixels.isNull()) {
            const qint64 want = qint64(sizeof m_header) - m_headerBytes;
            const qint64 got =
                process.read(reinterpret_cast<char*>(&m_header) + m_headerBytes, want);
            if (got < 0)
                return false;
            m_headerBytes += got;
            if (m_headerBytes < qint64(sizeof m_header))
                return true;
            using namespace metafileprotocol;
            const auto inRange = [](std::uint32_t v) { return v > 0 && v <= unsigned(kMaxSide); };
            if (std::memcmp(m_header.magic, kMagic, sizeof kMagic) != 0 ||
                !inRange(m_header.width) || !inRange(m_header.height) ||
                !inRange(m_header.fullWidth) || !inRange(m_header.fullHeight) ||
                (m_side > 0 &&
                 (m_header.width > unsigned(m_side) || m_header.height > unsigned(m_side))) ||
                qint64(m_header.width) * m_header.height * 4 > m_budget)
                return false;
            m_pixels = QImage(int(m_header.width), int(m_header.height),
                              QImage::Format_ARGB32_Premultiplied);
            if (m_pixels.isNull())
                return false;
            m_total = qint64(m_header.width) * m_header.height * 4;
        }
        const qint64 available = process.bytesAvailable();
        if (available <= 0)
            return true;
        if (available > m_total - m_pixelBytes)
            return false; // more than the header announced
        // Rows have no padding (32 bits a pixel): the picture's bytes are one block.
        const qint64 got =
            process.read(reinterpret_cast<char*>(m_pixels.bits()) + m_pixelBytes, available);
        if (got < 0)
            return false;
        m_pixelBytes += got;
        return true;
    }

    bool complete() const { return !m_pixels.isNull() && m_pixelBytes == m_total; }
    QImage picture() const { return m_pixels; }
    QSize fullSize() const { return QSize(int(m_header.fullWidth), int(m_header.fullHeight)); }

private:
    qint64 m_budget;
    int m_side;
    metafileprotocol::Header m_header{};
    qint64 m_headerBytes = 0;
    QImage m_pixels;
    qint64 m_total = 0;
    qint64 m_pixelBytes = 0;
};

} // namespace

MetafileHelper MetafileHelper::standard()
{
    MetafileHelper helper;
    helper.program = findHelperProgram(kHelperName, "LUMAREX_METAFILE_HELPER");
    return helper;
}

RenderedMetafile renderMetafile(ImageFormat format, const QByteArray& data,
                                const MetafileHelper& helper, int boundingSide)
{
    if ((format != ImageFormat::Wmf && format != ImageFormat::Emf) || helper.program.isEmpty())
        return {};
    const QDeadlineTimer deadline(helper.timeLimitMs);
    QProcess process;
    process.setProgram(helper.program);
    process.setArguments(
        {format == ImageFormat::Wmf ? QStringLiteral("wmf") : QStringLiteral("emf"),
         QString::number(std::max<qint64>(1, helper.pictureBudgetBytes)),
         QString::number(std::max(0, boundingSide))});
    prepareHelperProcess(process, {helper.timeLimitMs, helper.memoryLimitBytes},
                         "LUMAREX_METAFILE_STDERR");
    process.start();
    if (!process.waitForStarted(int(deadline.remainingTime()))) {
        stopHelperProcess(process);
        return {};
    }
    process.write(data);
    process.closeWriteChannel();

    AnswerReader answer(helper.pictureBudgetBytes, boundingSide);
    bool ok = true;
    while (ok) {
        if (process.bytesAvailable() > 0) {
            ok = answer.take(process);
            continue;
        }
        if (process.state() == QProcess::NotRunning)
            break;
        if (deadline.hasExpired()) {
            ok = false;
            break;
        }
        process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
    }
    if (!ok || process.state() != QProcess::NotRunning) {
        stopHelperProcess(process);
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 ||
        !answer.complete())
        return {};
    return {answer.picture(), answer.fullSize()};
}

} // namespace lmx
