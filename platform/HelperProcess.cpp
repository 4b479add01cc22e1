#include "platform/HelperProcess.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>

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

bool isExecutableFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

} // namespace

QString findHelperProgram(const QString& name, const char* environmentVariable)
{
    const QString fromEnvironment = qEnvironmentVariable(environmentVariable);
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    if (QCoreApplication::instance()) {
        const QString dir = QCoreApplication::applicationDirPath();
        for (const QString& candidate :
             {dir + u'/' + name, dir + QStringLiteral("/../libexec/lumarex/") + name}) {
            if (isExecutableFile(candidate))
                return QFileInfo(candidate).absoluteFilePath();
        }
    }
    return QStandardPaths::findExecutable(name);
}

void prepareHelperProcess(QProcess& process, const HelperLimits& limits, const char* stderrVariable)
{
    // What the libraries print about a broken file is no news to the user.
    if (qEnvironmentVariableIsSet(stderrVariable))
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    else
        process.setStandardErrorFile(QProcess::nullDevice());

    const auto cpuSeconds = rlim_t(limits.timeLimitMs / 1000 + 2);
    rlim_t memory = RLIM_INFINITY;
#ifdef LUMAREX_ASAN
    // The sanitizer reserves terabytes of address space, so an address-space limit would stop
    // it from starting; its own resident-memory limit stands in.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString options = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       options + QStringLiteral(":hard_rss_limit_mb=%1")
                                     .arg(std::max<qint64>(1, limits.memoryLimitBytes >> 20)));
    process.setProcessEnvironment(environment);
#else
    memory = rlim_t(limits.memoryLimitBytes);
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

void stopHelperProcess(QProcess& process)
{
    process.kill();
    process.waitForFinished(-1);
}

} // namespace lmx
