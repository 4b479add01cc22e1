/*
 * Looks settings up in the tables, by enumerator or by name, and builds the order in which the
 * defaults are read and written. An enumerator's value is its row number, so definition() is a
 * plain index and the searches by name can cast the row back.
 */
#include "document/SettingsTable.h"

#include <vector>

namespace lmx {
namespace {

// The groups together cover both tables. A setting added to a table also needs a place here, or
// ProgramDefaults would neither load nor save it.
std::vector<SettingRef> buildDefaultsOrder()
{
    std::vector<SettingRef> order;
    // Each group runs from its first setting to its last, both included.
    auto ints = [&](IntSetting first, IntSetting last) {
        for (int i = int(first); i <= int(last); ++i)
            order.push_back({false, i});
    };
    auto strs = [&](StrSetting first, StrSetting last) {
        // The pair gsPrAdv1, gsPrAdv2 appends the string indexes 13 and 14.
        for (int i = int(first); i <= int(last); ++i)
            order.push_back({true, i});
    };
    strs(StrSetting::gsSelName1, StrSetting::gsSelName13);
    ints(IntSetting::giSelView1, IntSetting::giSelView13);
    ints(IntSetting::giView1, IntSetting::giView11);
    ints(IntSetting::giViewField1, IntSetting::giViewField13);
    ints(IntSetting::giPrint1, IntSetting::giPrint8);
    ints(IntSetting::giPrintField1, IntSetting::giPrintField13);
    strs(StrSetting::gsPrAdv1, StrSetting::gsPrAdv2);
    ints(IntSetting::giPrAdv1, IntSetting::giPrAdv14);
    strs(StrSetting::gsDop1, StrSetting::gsDop2);
    ints(IntSetting::giDop1, IntSetting::giDop1);
    return order;
}

} // namespace

const IntSettingDef& definition(IntSetting s)
{
    return kIntSettings[static_cast<std::size_t>(s)];
}

const StrSettingDef& definition(StrSetting s)
{
    return kStrSettings[static_cast<std::size_t>(s)];
}

QString settingName(IntSetting s)
{
    return QString::fromUtf16(definition(s).name);
}

QString settingName(StrSetting s)
{
    return QString::fromUtf16(definition(s).name);
}

std::optional<IntSetting> intSettingByName(QStringView name)
{
    // The match is exact, including case; an unknown name gives nullopt.
    for (int i = 0; i < kIntSettingCount; ++i)
        if (name == QStringView(kIntSettings[i].name))
            return static_cast<IntSetting>(i);
    return std::nullopt;
}

std::optional<StrSetting> strSettingByName(QStringView name)
{
    for (int i = 0; i < kStrSettingCount; ++i)
        if (name == QStringView(kStrSettings[i].name))
            return static_cast<StrSetting>(i);
    return std::nullopt;
}

std::span<const SettingRef> settingsInDefaultsOrder()
{
    // Built on the first call and kept until the program ends, so the returned span stays valid.
    static const std::vector<SettingRef> order = buildDefaultsOrder();
    return order;
}

} // namespace lmx
