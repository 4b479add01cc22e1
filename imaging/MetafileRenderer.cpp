#include "imaging/MetafileRenderer.h"

#include "imaging/MetafileProtocol.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cstring>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>

#if defined(__SANITIZE_ADDRESS__)
#define LUMAREX_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUMAREX_ASAN 1
#endif
#endif

namespace lmx {
namespace {

const QString kHelperName = QStringLiteral("lumarex-metafile");

bool isExecutableFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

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

void limitChild(QProcess& process, const MetafileHelper& helper)
{
    const auto cpuSeconds = rlim_t(helper.timeLimitMs / 1000 + 2);
    rlim_t memory = RLIM_INFINITY;
#ifdef LUMAREX_ASAN
    // The sanitizer reserves terabytes of address space, so an address-space limit would stop
    // it from starting; its own resident-memory limit stands in.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString options = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       options + QStringLiteral(":hard_rss_limit_mb=%1")
                                     .arg(std::max<qint64>(1, helper.memoryLimitBytes >> 20)));
    process.setProcessEnvironment(environment);
#else
    memory = rlim_t(helper.memoryLimitBytes);
#endif
    // Runs between fork and exec: system calls only.
    process.setChildProcessModifier([cpuSeconds, memory] {
        const rlimit none{0, 0};
        setrlimit(RLIMIT_CORE, &none);
        const rlimit cpu{cpuSeconds, cpuSeconds + 1};
        setrlimit(RLIMIT_CPU, &cpu);
        if (memory != RLIM_INFINITY) {
            const rlimit address{memory, memory};
            setrlimit(RLIMIT_AS, &address);
        }
        // Gone with the thread that waits for it, should this process die first.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
    });
}

void stop(QProcess& process)
{
    process.kill();
    process.waitForFinished(-1);
}

} // namespace

MetafileHelper MetafileHelper::standard()
{
    MetafileHelper helper;
    helper.program = qEnvironmentVariable("LUMAREX_METAFILE_HELPER");
    if (helper.program.isEmpty() && QCoreApplication::instance()) {
        const QString beside = QCoreApplication::applicationDirPath() + u'/' + kHelperName;
        if (isExecutableFile(beside))
            helper.program = beside;
    }
    if (helper.program.isEmpty())
        helper.program = QStandardPaths::findExecutable(kHelperName);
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
    // What the libraries print about a broken file is no news to the user.
    if (qEnvironmentVariableIsSet("LUMAREX_METAFILE_STDERR"))
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    else
        process.setStandardErrorFile(QProcess::nullDevice());
    limitChild(process, helper);
    process.start();
    if (!process.waitForStarted(int(deadline.remainingTime()))) {
        stop(process);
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
        stop(process);
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 ||
        !answer.complete())
        return {};
    return {answer.picture(), answer.fullSize()};
}

} // namespace lmx
