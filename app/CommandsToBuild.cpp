#include "app/CommandsToBuild.h"

#include "document/CommandIds.h"

namespace lmx {

const QList<int>& commandsStillToBuild()
{
    using namespace lmx::cmd;
    // One command a line, so that removing one touches one line.
    static const QList<int> commands{
        // dialogs of the data and the settings
        PrintLayout,
        AdvancedPrintSettings,
        // printing
        PrintSetup,
        Print,
        PrintPreview,
    };
    return commands;
}

} // namespace lmx
