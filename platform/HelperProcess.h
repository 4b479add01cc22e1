#pragma once

#include <QString>

class QProcess;

namespace lmx {

// What one run of a helper process of ours may cost before it is stopped.
struct HelperLimits
{
    int timeLimitMs = 10000;
    qint64 memoryLimitBytes = qint64(2) << 30;
};

// The helper program `name`: the path in `environmentVariable` when that is set, else the one
// beside the running program (the build tree, and a plain installation in bin/), else the one
// in ../libexec/lumarex/ beside it (where a package may keep helpers), else the one on PATH.
// Empty when there is none.
QString findHelperProgram(const QString& name, const char* environmentVariable);

// Prepares `process` before it is started: its standard error goes nowhere unless
// `stderrVariable` is set in the environment, it leaves no core file, its processor time and
// memory are limited, and it is killed should this process die first.
void prepareHelperProcess(QProcess& process, const HelperLimits& limits,
                          const char* stderrVariable);

// Kills the helper and waits for its end.
void stopHelperProcess(QProcess& process);

} // namespace lmx
