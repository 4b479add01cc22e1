#include "document/SettingsTable.h"

#include <array>
#include <vector>

namespace lmx {
namespace {

// name, built-in, absent marker, minimum, maximum, normalised to 0/1
constexpr std::array<IntSettingDef, kIntSettingCount> kInts = {{
    {u"giView1", 160, 0, 10, 500, false},    {u"giView2", 0, 100, 0, 49, false},
    {u"giView3", 0, 100, 0, 49, false},      {u"giView4", 0, 100, 0, 49, false},
    {u"giView5", 0, 100, 0, 49, false},      {u"giView6", 10, 100, 0, 50, false},
    {u"giView7", 15, 100, 0, 50, false},     {u"giView8", 10, 200, 1, 100, false},
    {u"giView9", 16, 100, 10, 22, false},    {u"giView10", 0, 5, 0, 1, false},
    {u"giView11", 1, 5, 0, 1, false},        {u"giViewField1", 1, 5, 0, 1, true},
    {u"giViewField2", 1, 5, 0, 1, true},     {u"giViewField3", 1, 5, 0, 1, true},
    {u"giViewField4", 0, 5, 0, 1, true},     {u"giViewField5", 0, 5, 0, 1, true},
    {u"giViewField6", 0, 5, 0, 1, true},     {u"giViewField7", 0, 5, 0, 1, true},
    {u"giViewField8", 0, 5, 0, 1, true},     {u"giViewField9", 0, 5, 0, 1, true},
    {u"giViewField10", 0, 5, 0, 1, true},    {u"giViewField11", 0, 5, 0, 1, true},
    {u"giViewField12", 0, 5, 0, 1, true},    {u"giViewField13", 0, 5, 0, 1, true},
    {u"giSelView1", 0, 5, 0, 1, true},       {u"giSelView2", 1, 5, 0, 1, true},
    {u"giSelView3", 1, 5, 0, 1, true},       {u"giSelView4", 1, 5, 0, 1, true},
    {u"giSelView5", 1, 5, 0, 1, true},       {u"giSelView6", 1, 5, 0, 1, true},
    {u"giSelView7", 1, 5, 0, 1, true},       {u"giSelView8", 1, 5, 0, 1, true},
    {u"giSelView9", 1, 5, 0, 1, true},       {u"giSelView10", 1, 5, 0, 1, true},
    {u"giSelView11", 1, 5, 0, 1, true},      {u"giSelView12", 0, 5, 0, 1, true},
    {u"giSelView13", 0, 5, 0, 1, true},      {u"giPrint1", 0, 100, 0, 49, false},
    {u"giPrint2", 0, 100, 0, 49, false},     {u"giPrint3", 0, 100, 0, 49, false},
    {u"giPrint4", 0, 100, 0, 49, false},     {u"giPrint5", 4, 50, 1, 30, false},
    {u"giPrint6", 5, 50, 1, 30, false},      {u"giPrint7", 0, 5, 0, 1, false},
    {u"giPrint8", 1, 5, 0, 1, false},        {u"giPrintField1", 1, 5, 0, 1, true},
    {u"giPrintField2", 1, 5, 0, 1, true},    {u"giPrintField3", 1, 5, 0, 1, true},
    {u"giPrintField4", 0, 5, 0, 1, true},    {u"giPrintField5", 0, 5, 0, 1, true},
    {u"giPrintField6", 0, 5, 0, 1, true},    {u"giPrintField7", 0, 5, 0, 1, true},
    {u"giPrintField8", 0, 5, 0, 1, true},    {u"giPrintField9", 0, 5, 0, 1, true},
    {u"giPrintField10", 0, 5, 0, 1, true},   {u"giPrintField11", 0, 5, 0, 1, true},
    {u"giPrintField12", 0, 5, 0, 1, true},   {u"giPrintField13", 0, 5, 0, 1, true},
    {u"giPrAdv1", 0, 5, 0, 1, true},         {u"giPrAdv2", 0, 5, 0, 1, true},
    {u"giPrAdv3", 12, 50, 6, 32, false},     {u"giPrAdv4", 12, 50, 6, 32, false},
    {u"giPrAdv5", 12, 50, 6, 24, false},     {u"giPrAdv6", 0, 10, 0, 1, false},
    {u"giPrAdv7", 1, 5, 0, 1, true},         {u"giPrAdv8", 1080, 0, 50, 10000, false},
    {u"giPrAdv9", 780, 0, 50, 10000, false}, {u"giPrAdv10", 0, 5, 0, 1, true},
    {u"giPrAdv11", 10, 1000, 0, 500, false}, {u"giPrAdv12", 36, 1000, 0, 300, false},
    {u"giPrAdv13", 10, 500, 0, 200, false},  {u"giPrAdv14", 10, 500, 0, 200, false},
    {u"giDop1", 0, 5, 0, 1, true},
}};

// name, built-in, maximum length
constexpr std::array<StrSettingDef, kStrSettingCount> kStrs = {{
    {u"gsSelName1", u"Имя", 30},
    {u"gsSelName2", u"Поле 1", 0},
    {u"gsSelName3", u"Поле 2", 30},
    {u"gsSelName4", u"Поле 3", 0},
    {u"gsSelName5", u"Поле 4", 30},
    {u"gsSelName6", u"Поле 5", 30},
    {u"gsSelName7", u"Поле 6", 30},
    {u"gsSelName8", u"Поле 7", 30},
    {u"gsSelName9", u"Поле 8", 30},
    {u"gsSelName10", u"Поле 9", 30},
    {u"gsSelName11", u"Поле 10", 30},
    {u"gsSelName12", u"Дата занесения", 30},
    {u"gsSelName13", u"Файл изображения", 30},
    {u"gsPrAdv1", u"Текст колонтитула", 50},
    {u"gsPrAdv2", u"Стр.", 50},
    {u"gsDop1", u".RLE", 6},
    {u"gsDop2", u"Images\\", 200},
}};

std::vector<SettingRef> buildDefaultsOrder()
{
    std::vector<SettingRef> order;
    auto ints = [&](IntSetting first, int count) {
        for (int i = 0; i < count; ++i)
            order.push_back({false, int(first) + i});
    };
    auto strs = [&](StrSetting first, int count) {
        for (int i = 0; i < count; ++i)
            order.push_back({true, int(first) + i});
    };
    strs(StrSetting::gsSelName1, 13);
    ints(IntSetting::giSelView1, 13);
    ints(IntSetting::giView1, 11);
    ints(IntSetting::giViewField1, 13);
    ints(IntSetting::giPrint1, 8);
    ints(IntSetting::giPrintField1, 13);
    strs(StrSetting::gsPrAdv1, 2);
    ints(IntSetting::giPrAdv1, 14);
    strs(StrSetting::gsDop1, 2);
    ints(IntSetting::giDop1, 1);
    return order;
}

} // namespace

const IntSettingDef& definition(IntSetting s)
{
    return kInts[static_cast<std::size_t>(s)];
}

const StrSettingDef& definition(StrSetting s)
{
    return kStrs[static_cast<std::size_t>(s)];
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
    for (int i = 0; i < kIntSettingCount; ++i)
        if (name == QStringView(kInts[i].name))
            return static_cast<IntSetting>(i);
    return std::nullopt;
}

std::optional<StrSetting> strSettingByName(QStringView name)
{
    for (int i = 0; i < kStrSettingCount; ++i)
        if (name == QStringView(kStrs[i].name))
            return static_cast<StrSetting>(i);
    return std::nullopt;
}

std::span<const SettingRef> settingsInDefaultsOrder()
{
    static const std::vector<SettingRef> order = buildDefaultsOrder();
    return order;
}

} // namespace lmx
