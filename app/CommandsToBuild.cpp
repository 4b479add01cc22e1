#include "app/CommandsToBuild.h"

#include "document/CommandIds.h"

namespace lmx {

const QList<int>& commandsStillToBuild()
{
    using namespace lmx::cmd;
    // One command a line, so that removing one touches one line.
    static const QList<int> commands{};
    return commands;
}

} // namespace lmx
