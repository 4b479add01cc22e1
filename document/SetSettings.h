#pragma once

#include "document/SettingsTable.h"

#include <QString>

#include <array>

namespace lmx {

// The values of every setting of one set (or of the program-wide defaults, where ints may
// hold their absent markers and strings may be empty).
class SetSettings
{
public:
    // Every setting at its built-in default.
    static SetSettings builtinDefaults();
    // Every int at its absent marker, every string empty: an empty registry.
    static SetSettings allAbsent();

    int get(IntSetting s) const { return m_ints[static_cast<std::size_t>(s)]; }
    const QString& get(StrSetting s) const { return m_strings[static_cast<std::size_t>(s)]; }
    void set(IntSetting s, int value) { m_ints[static_cast<std::size_t>(s)] = value; }
    void set(StrSetting s, const QString& value) { m_strings[static_cast<std::size_t>(s)] = value; }

    // The field definitions of the final set (field 0..12).
    const QString& fieldName(int field) const { return get(selName(field)); }
    bool showFieldName(int field) const { return get(selView(field)) != 0; }

    bool operator==(const SetSettings&) const = default;

private:
    std::array<int, kIntSettingCount> m_ints{};
    std::array<QString, kStrSettingCount> m_strings;
};

} // namespace lmx
