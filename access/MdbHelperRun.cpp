#include "access/MdbHelperRun.h"

#include "access/AccessError.h"

#include <algorithm>

namespace lmx {
namespace {

constexpr qint64 kChunk = qint64(1) << 20;

} // namespace

MdbHelperRun::MdbHelperRun(const MdbHelper& helper, const QStringList& arguments)
    : m_deadline(helper.limits.timeLimitMs), m_silenceLimitMs(helper.silenceLimitMs),
      m_answer([this](QByteArray& buffer) { return more(buffer); })
{
    if (helper.program.isEmpty())
        throw AccessError(QStringLiteral("the database reader lumarex-mdb is not installed"));
    m_process.setProgram(helper.program);
    m_process.setArguments(arguments);
    m_process.setStandardInputFile(QProcess::nullDevice());
    prepareHelperProcess(m_process, helper.limits, "LUMAREX_MDB_STDERR");
    m_process.start(QIODevice::ReadOnly);
    if (!m_process.waitForStarted(int(std::max<qint64>(1, m_deadline.remainingTime())))) {
        stopHelperProcess(m_process);
        throw AccessError(QStringLiteral("the database reader cannot be started: %1")
                              .arg(m_process.errorString()));
    }
}

MdbHelperRun::~MdbHelperRun()
{
    if (m_process.state() != QProcess::NotRunning)
        stopHelperProcess(m_process);
}

bool MdbHelperRun::more(QByteArray& buffer)
{
    // Silence counts from here: the time this process took over the last bytes is not the
    // reader's.
    m_silence.setRemainingTime(m_silenceLimitMs);
    for (;;) {
        const qint64 available = m_process.bytesAvailable();
        if (available > 0) {
            const qsizetype start = buffer.size();
            const qint64 want = std::min(available, kChunk);
            buffer.resize(start + qsizetype(want));
            const qint64 got = m_process.read(buffer.data() + start, want);
            buffer.resize(start + qsizetype(std::max<qint64>(0, got)));
            if (got <= 0)
                failed();
            return true;
        }
        if (m_process.state() == QProcess::NotRunning) {
            if (m_process.exitStatus() != QProcess::NormalExit || m_process.exitCode() != 0)
                failed();
            return false;
        }
        if (m_deadline.hasExpired() || m_silence.hasExpired())
            failed();
        const qint64 wait = std::min(m_deadline.remainingTime(), m_silence.remainingTime());
        m_process.waitForReadyRead(int(std::clamp<qint64>(wait, 1, 1000)));
    }
}

void MdbHelperRun::failed()
{
    if (m_process.state() != QProcess::NotRunning) {
        stopHelperProcess(m_process);
        throw AccessError(m_deadline.hasExpired() || m_silence.hasExpired()
                              ? QStringLiteral("the database reader ran out of time")
                              : QStringLiteral("the database reader's answer cannot be read"));
    }
    if (m_process.exitStatus() != QProcess::NormalExit)
        throw AccessError(QStringLiteral("the database reader crashed"));
    throw AccessError(
        QStringLiteral("the database reader failed (exit code %1)").arg(m_process.exitCode()));
}

void MdbHelperRun::finish()
{
    m_answer.finish();
    if (m_process.state() != QProcess::NotRunning &&
        !m_process.waitForFinished(int(std::max<qint64>(1, m_deadline.remainingTime()))))
        failed();
    if (m_process.exitStatus() != QProcess::NormalExit || m_process.exitCode() != 0)
        failed();
}

} // namespace lmx
