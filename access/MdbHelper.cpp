#include "access/MdbHelper.h"

namespace lmx {

MdbHelper MdbHelper::standard()
{
    MdbHelper helper;
    helper.program = findHelperProgram(QStringLiteral("lumarex-mdb"), "LUMAREX_MDB_HELPER");
    return helper;
}

} // namespace lmx
