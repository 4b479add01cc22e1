/*
 * Turns two macro lists into enums and constant tables whose positions agree: entry n of a list
 * becomes enumerator n and row n of its table. Lookups, names and counts all follow from that, so
 * a setting is added or moved in the list alone. SettingRef carries a setting of either kind as a
 * row number with a flag for the table. The per-field helpers at the end add a field number to the
 * first setting of a run, which works only while each run stays unbroken and in field order.
 */
#pragma once

// Every setting of a set, declared once: name, built-in default, absent marker, range and
// normalisation. The profile store, the set file, the JSON of lumarex-tool and the dialogs' range
// checks all walk these tables; the enums and the counts come from the same list.

#include <QString>
#include <QStringView>

#include <iterator>
#include <optional>
#include <span>

namespace lmx {

// The one list of the settings, in the order of the registry value names. Integers: name,
// built-in, absent marker, minimum, maximum, normalised to 0/1. Strings: name, built-in,
// maximum length (0: no limit).
// clang-format off
#define LMX_INT_SETTINGS(X)                                  \
    X(giView1, 160, 0, 10, 500, false)                       \
    X(giView2, 0, 100, 0, 49, false)                         \
    X(giView3, 0, 100, 0, 49, false)                         \
    X(giView4, 0, 100, 0, 49, false)                         \
    X(giView5, 0, 100, 0, 49, false)                         \
    X(giView6, 10, 100, 0, 50, false)                        \
    X(giView7, 15, 100, 0, 50, false)                        \
    X(giView8, 10, 200, 1, 100, false)                       \
    X(giView9, 16, 100, 10, 22, false)                       \
    X(giView10, 0, 5, 0, 1, false)                           \
    X(giView11, 1, 5, 0, 1, false)                           \
    X(giViewField1, 1, 5, 0, 1, true)                        \
    X(giViewField2, 1, 5, 0, 1, true)                        \
    X(giViewField3, 1, 5, 0, 1, true)                        \
    X(giViewField4, 0, 5, 0, 1, true)                        \
    X(giViewField5, 0, 5, 0, 1, true)                        \
    X(giViewField6, 0, 5, 0, 1, true)                        \
    X(giViewField7, 0, 5, 0, 1, true)                        \
    X(giViewField8, 0, 5, 0, 1, true)                        \
    X(giViewField9, 0, 5, 0, 1, true)                        \
    X(giViewField10, 0, 5, 0, 1, true)                       \
    X(giViewField11, 0, 5, 0, 1, true)                       \
    X(giViewField12, 0, 5, 0, 1, true)                       \
    X(giViewField13, 0, 5, 0, 1, true)                       \
    X(giSelView1, 0, 5, 0, 1, true)                          \
    X(giSelView2, 1, 5, 0, 1, true)                          \
    X(giSelView3, 1, 5, 0, 1, true)                          \
    X(giSelView4, 1, 5, 0, 1, true)                          \
    X(giSelView5, 1, 5, 0, 1, true)                          \
    X(giSelView6, 1, 5, 0, 1, true)                          \
    X(giSelView7, 1, 5, 0, 1, true)                          \
    X(giSelView8, 1, 5, 0, 1, true)                          \
    X(giSelView9, 1, 5, 0, 1, true)                          \
    X(giSelView10, 1, 5, 0, 1, true)                         \
    X(giSelView11, 1, 5, 0, 1, true)                         \
    X(giSelView12, 0, 5, 0, 1, true)                         \
    X(giSelView13, 0, 5, 0, 1, true)                         \
    X(giPrint1, 0, 100, 0, 49, false)                        \
    X(giPrint2, 0, 100, 0, 49, false)                        \
    X(giPrint3, 0, 100, 0, 49, false)                        \
    X(giPrint4, 0, 100, 0, 49, false)                        \
    X(giPrint5, 4, 50, 1, 30, false)                         \
    X(giPrint6, 5, 50, 1, 30, false)                         \
    X(giPrint7, 0, 5, 0, 1, false)                           \
    X(giPrint8, 1, 5, 0, 1, false)                           \
    X(giPrintField1, 1, 5, 0, 1, true)                       \
    X(giPrintField2, 1, 5, 0, 1, true)                       \
    X(giPrintField3, 1, 5, 0, 1, true)                       \
    X(giPrintField4, 0, 5, 0, 1, true)                       \
    X(giPrintField5, 0, 5, 0, 1, true)                       \
    X(giPrintField6, 0, 5, 0, 1, true)                       \
    X(giPrintField7, 0, 5, 0, 1, true)                       \
    X(giPrintField8, 0, 5, 0, 1, true)                       \
    X(giPrintField9, 0, 5, 0, 1, true)                       \
    X(giPrintField10, 0, 5, 0, 1, true)                      \
    X(giPrintField11, 0, 5, 0, 1, true)                      \
    X(giPrintField12, 0, 5, 0, 1, true)                      \
    X(giPrintField13, 0, 5, 0, 1, true)                      \
    X(giPrAdv1, 0, 5, 0, 1, true)                            \
    X(giPrAdv2, 0, 5, 0, 1, true)                            \
    X(giPrAdv3, 12, 50, 6, 32, false)                        \
    X(giPrAdv4, 12, 50, 6, 32, false)                        \
    X(giPrAdv5, 12, 50, 6, 24, false)                        \
    X(giPrAdv6, 0, 10, 0, 1, false)                          \
    X(giPrAdv7, 1, 5, 0, 1, true)                            \
    X(giPrAdv8, 1080, 0, 50, 10000, false)                   \
    X(giPrAdv9, 780, 0, 50, 10000, false)                    \
    X(giPrAdv10, 0, 5, 0, 1, true)                           \
    X(giPrAdv11, 10, 1000, 0, 500, false)                    \
    X(giPrAdv12, 36, 1000, 0, 300, false)                    \
    X(giPrAdv13, 10, 500, 0, 200, false)                     \
    X(giPrAdv14, 10, 500, 0, 200, false)                     \
    X(giDop1, 0, 5, 0, 1, true)

// Every line but the last needs its closing backslash, and a line comment inside the list would
// swallow the entries after it. The doubled backslash in gsDop2 is a single one in the value.
#define LMX_STR_SETTINGS(X)                                  \
    X(gsSelName1, u"Имя", 30)                                \
    X(gsSelName2, u"Поле 1", 0)                              \
    X(gsSelName3, u"Поле 2", 30)                             \
    X(gsSelName4, u"Поле 3", 0)                              \
    X(gsSelName5, u"Поле 4", 30)                             \
    X(gsSelName6, u"Поле 5", 30)                             \
    X(gsSelName7, u"Поле 6", 30)                             \
    X(gsSelName8, u"Поле 7", 30)                             \
    X(gsSelName9, u"Поле 8", 30)                             \
    X(gsSelName10, u"Поле 9", 30)                            \
    X(gsSelName11, u"Поле 10", 30)                           \
    X(gsSelName12, u"Дата занесения", 30)                    \
    X(gsSelName13, u"Файл изображения", 30)                  \
    X(gsPrAdv1, u"Текст колонтитула", 50)                    \
    X(gsPrAdv2, u"Стр.", 50)                                 \
    X(gsDop1, u".RLE", 6)                                    \
    X(gsDop2, u"Images\\", 200)
// clang-format on

#define LMX_SETTING_ENUMERATOR(name, ...) name,
// The enumerator macro keeps the name and drops the other arguments. Numbering starts at 0, so
// giView1 is 0, giView11 is 10 and giViewField1 is 11.
enum class IntSetting : int { LMX_INT_SETTINGS(LMX_SETTING_ENUMERATOR) };
// Numbered from 0 on its own, so the same number names one setting here and another in IntSetting.
enum class StrSetting : int { LMX_STR_SETTINGS(LMX_SETTING_ENUMERATOR) };
#undef LMX_SETTING_ENUMERATOR

// The rows are filled by position, so the members must keep the order of the list's arguments:
// giPrAdv3 with 12, 50, 6, 32 has built-in 12, marker 50 and the range 6..32.
struct IntSettingDef
{
    const char16_t* name;
    // What a new set gets when the stored default equals the absent marker.
    int builtin;
    // In each row this lies outside minimum..maximum, so it cannot be mistaken for a proper value:
    // giView1 uses 0, below its minimum of 10, and giPrAdv12 uses 1000, above its maximum of 300.
    // A marker inside the range would make that value impossible to keep as a default.
    int absentMarker;
    // Both bounds are allowed values. SetSettings::set() stores what it is given without
    // consulting them. For giPrAdv12 they are wider, at 0..300, than the 10..165 that
    // PrintLayoutRequest::adjustedDistance() keeps to.
    int minimum;
    int maximum;
    // Stored as 1 when it equals 1 and 0 otherwise, on initialisation and by cmd::SaveDefaults.
    bool normalisedToBool;
};

// There is no absent marker for strings: an empty one counts as not stored. A default saved as
// empty therefore gives the next new set the built-in text again.
struct StrSettingDef
{
    const char16_t* name;
    // Zero-terminated, which SetSettings::builtinDefaults() relies on when it converts the text
    // without a length.
    const char16_t* builtin;
    // Counts for whoever checks the input; SetSettings::set() does not shorten a longer text.
    int maxLength; // 0: no limit
};

// The empty u"" joins with the stringised name and makes the whole literal UTF-16, so giView1
// becomes u"giView1". The enumerator's spelling is thus also the key in the profile store:
// renaming one means that values stored under the old name are no longer found.
#define LMX_INT_SETTING_DEF(name, builtin, absent, minimum, maximum, toBool)                       \
    IntSettingDef{u"" #name, builtin, absent, minimum, maximum, toBool},
#define LMX_STR_SETTING_DEF(name, builtin, maxLength) StrSettingDef{u"" #name, builtin, maxLength},
// Constant-initialised, so the table can be used even while other static objects are being
// constructed; inline gives all source files the same table.
inline constexpr IntSettingDef kIntSettings[] = {LMX_INT_SETTINGS(LMX_INT_SETTING_DEF)};
inline constexpr StrSettingDef kStrSettings[] = {LMX_STR_SETTINGS(LMX_STR_SETTING_DEF)};
#undef LMX_INT_SETTING_DEF
#undef LMX_STR_SETTING_DEF
// Taken from the table, 73 at present. SetSettings sizes its arrays with these counts, so a new
// entry enlarges them without further edits.
inline constexpr int kIntSettingCount = int(std::size(kIntSettings));
inline constexpr int kStrSettingCount = int(std::size(kStrSettings));

// The index is not checked, so `s` must be a declared enumerator. The reference points into the
// constant table and does not expire.
const IntSettingDef& definition(IntSetting s);
const StrSettingDef& definition(StrSetting s);
QString settingName(IntSetting s);
QString settingName(StrSetting s);
std::optional<IntSetting> intSettingByName(QStringView name);
std::optional<StrSetting> strSettingByName(QStringView name);

// A setting of either kind, for walks over all of them in a given order.
struct SettingRef
{
    // Decides which of the two accessors may be used, because the number alone is ambiguous: index
    // 13 is gsPrAdv1 among the strings but giViewField3 among the integers.
    bool isString;
    int index;
    IntSetting intSetting() const { return static_cast<IntSetting>(index); }
    StrSetting strSetting() const { return static_cast<StrSetting>(index); }
};

// gsSelName1..13, giSelView1..13, giView1..11, giViewField1..13, giPrint1..8, giPrintField1..13,
// gsPrAdv1, gsPrAdv2, giPrAdv1..14, gsDop1, gsDop2, giDop1: the order cmd::SaveDefaults writes
// and the order of the JSON of lumarex-tool.
std::span<const SettingRef> settingsInDefaultsOrder();

// Per-field settings: field is 0..12.
inline IntSetting viewField(int field)
{
    // `field` is not checked: 12 gives giViewField13, but 13 would run on into giSelView1.
    return static_cast<IntSetting>(int(IntSetting::giViewField1) + field);
}
inline IntSetting selView(int field)
{
    // SetSettings::showFieldName() reads its flag through this; 0 gives giSelView1.
    return static_cast<IntSetting>(int(IntSetting::giSelView1) + field);
}
inline IntSetting printField(int field)
{
    // OnPrintLayout() uses this for reading and for writing back, so each field returns to the
    // setting it came from.
    return static_cast<IntSetting>(int(IntSetting::giPrintField1) + field);
}
inline StrSetting selName(int field)
{
    // Counts in the string enum, where the names come first: 11 gives gsSelName12, and 13 would
    // already be gsPrAdv1.
    return static_cast<StrSetting>(int(StrSetting::gsSelName1) + field);
}

} // namespace lmx
