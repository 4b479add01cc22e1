#pragma once

#include "platform/HelperProcess.h"

#include <QString>

namespace lmx {

// The database reader (lumarex-mdb, access/MdbProtocol.h), the only code that runs libmdb,
// and what one run of it may cost before it is stopped.
struct MdbHelper
{
    QString program; // empty: no reader found, every database is refused
    HelperLimits limits{300000, qint64(1) << 30};
    // A reader that sends nothing for this long is stopped: libmdb loops on some damaged
    // catalogues, while a sound one is read in well under a second and rows then keep coming.
    int silenceLimitMs = 10000;

    // lumarex-mdb where findHelperProgram() finds it (LUMAREX_MDB_HELPER first).
    static MdbHelper standard();
};

} // namespace lmx
