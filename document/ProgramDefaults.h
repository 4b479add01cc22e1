#pragma once

#include "document/SetSettings.h"

namespace lmx {

class ProfileStore;

// The defaults of new sets, as read from the profile store: strings may be empty and ints may
// hold their absent markers, which stand for "use the built-in value".
class ProgramDefaults
{
public:
    ProgramDefaults() : m_stored(SetSettings::allAbsent()) {}

    void load(const ProfileStore& store);
    // cmd::SaveDefaults: takes the set's values (normalised flags as 0 or 1) and writes each to the
    // store in the documented order.
    void saveFrom(const SetSettings& settings, ProfileStore& store);

    // The settings a new document starts with: the built-in defaults with every stored
    // value that is present laid over them.
    SetSettings initialSettings() const;

    const SetSettings& stored() const { return m_stored; }
    void setStored(const SetSettings& stored) { m_stored = stored; }

private:
    SetSettings m_stored;
};

} // namespace lmx
