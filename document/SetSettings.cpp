/*
 * Builds the two starting states of a set of settings by walking the definition tables, one with
 * the built-in values and one with nothing stored.
 */
#include "document/SetSettings.h"

namespace lmx {

SetSettings SetSettings::builtinDefaults()
{
    SetSettings s;
    for (int i = 0; i < kIntSettingCount; ++i)
        s.m_ints[i] = definition(static_cast<IntSetting>(i)).builtin;
    for (int i = 0; i < kStrSettingCount; ++i)
        s.m_strings[i] = QString::fromUtf16(definition(static_cast<StrSetting>(i)).builtin);
    return s;
}

SetSettings SetSettings::allAbsent()
{
    SetSettings s;
    for (int i = 0; i < kIntSettingCount; ++i)
        s.m_ints[i] = definition(static_cast<IntSetting>(i)).absentMarker;
    // The strings need no loop, since a default-constructed QString is already empty.
    return s;
}

} // namespace lmx
