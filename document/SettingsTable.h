#pragma once

// Every setting of a set, declared once: name, built-in default, absent marker, range and
// normalisation. The profile store, the set file, the JSON of lumarex-tool and the dialogs' range
// checks all walk these tables. Generated order: the order of the registry value names.

#include <QString>
#include <QStringView>

#include <optional>
#include <span>

namespace lmx {

enum class IntSetting : int {
    giView1,
    giView2,
    giView3,
    giView4,
    giView5,
    giView6,
    giView7,
    giView8,
    giView9,
    giView10,
    giView11,
    giViewField1,
    giViewField2,
    giViewField3,
    giViewField4,
    giViewField5,
    giViewField6,
    giViewField7,
    giViewField8,
    giViewField9,
    giViewField10,
    giViewField11,
    giViewField12,
    giViewField13,
    giSelView1,
    giSelView2,
    giSelView3,
    giSelView4,
    giSelView5,
    giSelView6,
    giSelView7,
    giSelView8,
    giSelView9,
    giSelView10,
    giSelView11,
    giSelView12,
    giSelView13,
    giPrint1,
    giPrint2,
    giPrint3,
    giPrint4,
    giPrint5,
    giPrint6,
    giPrint7,
    giPrint8,
    giPrintField1,
    giPrintField2,
    giPrintField3,
    giPrintField4,
    giPrintField5,
    giPrintField6,
    giPrintField7,
    giPrintField8,
    giPrintField9,
    giPrintField10,
    giPrintField11,
    giPrintField12,
    giPrintField13,
    giPrAdv1,
    giPrAdv2,
    giPrAdv3,
    giPrAdv4,
    giPrAdv5,
    giPrAdv6,
    giPrAdv7,
    giPrAdv8,
    giPrAdv9,
    giPrAdv10,
    giPrAdv11,
    giPrAdv12,
    giPrAdv13,
    giPrAdv14,
    giDop1,
};
inline constexpr int kIntSettingCount = 73;

enum class StrSetting : int {
    gsSelName1,
    gsSelName2,
    gsSelName3,
    gsSelName4,
    gsSelName5,
    gsSelName6,
    gsSelName7,
    gsSelName8,
    gsSelName9,
    gsSelName10,
    gsSelName11,
    gsSelName12,
    gsSelName13,
    gsPrAdv1,
    gsPrAdv2,
    gsDop1,
    gsDop2,
};
inline constexpr int kStrSettingCount = 17;

struct IntSettingDef
{
    const char16_t* name;
    int builtin;
    int absentMarker;
    int minimum;
    int maximum;
    // Stored as 1 when it equals 1 and 0 otherwise, on initialisation and by command 217.
    bool normalisedToBool;
};

struct StrSettingDef
{
    const char16_t* name;
    const char16_t* builtin;
    int maxLength; // 0: no limit
};

const IntSettingDef& definition(IntSetting s);
const StrSettingDef& definition(StrSetting s);
QString settingName(IntSetting s);
QString settingName(StrSetting s);
std::optional<IntSetting> intSettingByName(QStringView name);
std::optional<StrSetting> strSettingByName(QStringView name);

// A setting of either kind, for walks over all of them in a given order.
struct SettingRef
{
    bool isString;
    int index;
    IntSetting intSetting() const { return static_cast<IntSetting>(index); }
    StrSetting strSetting() const { return static_cast<StrSetting>(index); }
};

// gsSelName1..13, giSelView1..13, giView1..11, giViewField1..13, giPrint1..8, giPrintField1..13,
// gsPrAdv1, gsPrAdv2, giPrAdv1..14, gsDop1, gsDop2, giDop1: the order command 217 writes and the
// order of the JSON of lumarex-tool.
std::span<const SettingRef> settingsInDefaultsOrder();

// Per-field settings: field is 0..12.
inline IntSetting viewField(int field)
{
    return static_cast<IntSetting>(int(IntSetting::giViewField1) + field);
}
inline IntSetting selView(int field)
{
    return static_cast<IntSetting>(int(IntSetting::giSelView1) + field);
}
inline IntSetting printField(int field)
{
    return static_cast<IntSetting>(int(IntSetting::giPrintField1) + field);
}
inline StrSetting selName(int field)
{
    return static_cast<StrSetting>(int(StrSetting::gsSelName1) + field);
}

} // namespace lmx
