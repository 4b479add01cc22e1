#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStringList>

namespace lmx::test {

struct ToolRun
{
    int exitCode = -1; // -1 when the tool did not finish
    QByteArray out;
    QByteArray err;
};

// Runs the lumarex-tool the test runner names in LUMAREX_TOOL.
inline ToolRun runTool(const QStringList& args)
{
    QProcess p;
    p.start(qEnvironmentVariable("LUMAREX_TOOL"), args);
    ToolRun r;
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.exitCode = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

} // namespace lmx::test
