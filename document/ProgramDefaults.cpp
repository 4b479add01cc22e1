/*
 * Keeps the defaults for new sets in m_stored, between the profile store and the documents. load()
 * and saveFrom() walk the settings in the same fixed order, and initialSettings() lays what is
 * present over the built-in values.
 */
#include "document/ProgramDefaults.h"

#include "platform/ProfileStore.h"

namespace lmx {
namespace {

int normalised(IntSetting s, int value)
{
    // For a flag only 1 counts as on, so 2 and -1 both become 0.
    return definition(s).normalisedToBool ? (value == 1 ? 1 : 0) : value;
}

} // namespace

void ProgramDefaults::load(const ProfileStore& store)
{
    for (const SettingRef& ref : settingsInDefaultsOrder()) {
        if (ref.isString) {
            m_stored.set(ref.strSetting(), store.readString(settingName(ref.strSetting())));
        } else {
            const IntSetting s = ref.intSetting();
            // Kept as read: normalising here would turn a flag's marker 5 into 0, which
            // initialSettings() would take for a stored value.
            m_stored.set(s, store.readInt(settingName(s), definition(s).absentMarker));
        }
    }
}

void ProgramDefaults::saveFrom(const SetSettings& settings, ProfileStore& store)
{
    for (const SettingRef& ref : settingsInDefaultsOrder()) {
        if (ref.isString) {
            const StrSetting s = ref.strSetting();
            m_stored.set(s, settings.get(s));
            store.writeString(settingName(s), settings.get(s));
        } else {
            const IntSetting s = ref.intSetting();
            const int value = normalised(s, settings.get(s));
            m_stored.set(s, value);
            store.writeInt(settingName(s), value);
        }
    }
    store.sync();
}

SetSettings ProgramDefaults::initialSettings() const
{
    SetSettings result = SetSettings::builtinDefaults();
    for (int i = 0; i < kStrSettingCount; ++i) {
        const auto s = static_cast<StrSetting>(i);
        if (!m_stored.get(s).isEmpty())
            result.set(s, m_stored.get(s));
    }
    for (int i = 0; i < kIntSettingCount; ++i) {
        const auto s = static_cast<IntSetting>(i);
        // For giViewField1 (built-in 1, marker 5) a stored 5 leaves 1, while a stored 0 or 2 gives
        // 0.
        const int value = m_stored.get(s);
        if (value != definition(s).absentMarker)
            result.set(s, normalised(s, value));
    }
    return result;
}

} // namespace lmx
