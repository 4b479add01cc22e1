#pragma once

#include <QStringList>

namespace lmx {
class CLumarexDoc;
}

namespace lmx::tool {

struct ForceSplit
{
    QStringList args; // the arguments without "--force"
    bool force = false;
};
ForceSplit splitForceOption(const QStringList& args);

// Writes the set to `output`. When `output` is the set file the set was read from and someone
// else changed that file since, nothing is written and the exit code is kExitFailure, unless
// `force`.
int writeSetFile(CLumarexDoc& doc, const QString& output, bool force);

// The line of --help about --force.
inline constexpr const char* kForceHelp =
    "--force: write OUT.lmx although it is the input set file and changed on disk after the "
    "command read it (without it the command refuses, exit 1, and writes nothing)";

} // namespace lmx::tool
