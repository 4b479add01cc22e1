#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStringList>

#include <csignal>
#include <functional>

#include <sys/resource.h>

namespace lmx::test {

struct ToolRun
{
    int exitCode = -1; // -1 when the tool did not finish
    QByteArray out;
    QByteArray err;
};

// Runs the lumarex-tool the test runner names in LUMAREX_TOOL; inChild, when given, runs in
// the child before the tool starts (only async-signal-safe calls there).
inline ToolRun runTool(const QStringList& args, const std::function<void()>& inChild = {})
{
    QProcess p;
    if (inChild)
        p.setChildProcessModifier(inChild);
    p.start(qEnvironmentVariable("LUMAREX_TOOL"), args);
    ToolRun r;
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.exitCode = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// For runTool: no file of the tool may grow past `bytes`. A write beyond fails with EFBIG
// when the tool ignores SIGXFSZ, as a full disk fails it; otherwise the signal kills the tool
// at that write, as a crash or a kill would (without a core file).
inline std::function<void()> fileSizeLimit(rlim_t bytes, bool killAtTheLimit = false)
{
    return [bytes, killAtTheLimit] {
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
        rlimit noCore{};
        setrlimit(RLIMIT_CORE, &noCore);
        std::signal(SIGXFSZ, killAtTheLimit ? SIG_DFL : SIG_IGN);
    };
}

} // namespace lmx::test
