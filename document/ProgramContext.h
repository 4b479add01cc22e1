#pragma once

#include "document/CRecordTable.h"
#include "document/ProgramDefaults.h"

namespace lmx {

class IClock;
class ProfileStore;

// What lives once per process, outside every document: the clock, the defaults of new sets
// with the store they come from, and the image buffer shared by all open sets.
struct ProgramContext
{
    const IClock& clock;
    ProgramDefaults& defaults;
    ProfileStore& store;
    CRecordTable imageBuffer;
};

} // namespace lmx
