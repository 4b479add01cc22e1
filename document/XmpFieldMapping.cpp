#include "document/XmpFieldMapping.h"

#include "platform/ProfileStore.h"

namespace lmx {

namespace {

struct PropertyName
{
    XmpProperty property;
    const char16_t* name;
};

constexpr PropertyName kNames[] = {
    {XmpProperty::None, u"none"},
    {XmpProperty::Title, u"dc:title"},
    {XmpProperty::Description, u"dc:description"},
    {XmpProperty::Subject, u"dc:subject"},
    {XmpProperty::City, u"photoshop:City"},
    {XmpProperty::Country, u"photoshop:Country"},
    {XmpProperty::Location, u"Iptc4xmpCore:Location"},
    {XmpProperty::Creator, u"dc:creator"},
    {XmpProperty::Rights, u"dc:rights"},
};

constexpr std::array<XmpProperty, std::size(kNames)> kOrder = [] {
    std::array<XmpProperty, std::size(kNames)> order{};
    for (size_t i = 0; i < std::size(kNames); ++i)
        order[i] = kNames[i].property;
    return order;
}();

QString valueName(int field)
{
    return QStringLiteral("Field%1").arg(field + 1);
}

bool inRange(int field)
{
    return field >= 0 && field < kXmpMappableFields;
}

} // namespace

std::span<const XmpProperty> xmpProperties()
{
    return kOrder;
}

QString xmpPropertyName(XmpProperty property)
{
    for (const PropertyName& n : kNames) {
        if (n.property == property)
            return QString::fromUtf16(n.name);
    }
    return {};
}

std::optional<XmpProperty> xmpPropertyByName(QStringView name)
{
    for (const PropertyName& n : kNames) {
        if (name == QStringView(n.name))
            return n.property;
    }
    return std::nullopt;
}

bool addingReadsXmp(const ProfileStore& store)
{
    return store.readInt(kAddingReadsXmpValue, 1) != 0;
}

XmpFieldMapping XmpFieldMapping::builtIn()
{
    XmpFieldMapping m;
    m.m_byField[FieldName] = XmpProperty::Title;
    m.m_byField[1] = XmpProperty::Description;
    m.m_byField[2] = XmpProperty::Subject;
    return m;
}

XmpFieldMapping XmpFieldMapping::load(const ProfileStore& store)
{
    XmpFieldMapping m = builtIn();
    XmpFieldMapping stored;
    for (int f = 0; f < kXmpMappableFields; ++f) {
        const QString name = store.readStringIn(kSection, valueName(f));
        // A missing value reads empty; "none" is stored for a field that feeds nothing.
        const std::optional<XmpProperty> p = xmpPropertyByName(name);
        stored.m_byField[size_t(f)] = p ? *p : m.m_byField[size_t(f)];
    }
    // Each property once: a hand-edited store that names one twice keeps the first field.
    for (int f = 0; f < kXmpMappableFields; ++f) {
        const XmpProperty p = stored.m_byField[size_t(f)];
        if (p != XmpProperty::None && stored.field(p) != f)
            stored.m_byField[size_t(f)] = XmpProperty::None;
    }
    return stored;
}

void XmpFieldMapping::save(ProfileStore& store) const
{
    for (int f = 0; f < kXmpMappableFields; ++f)
        store.writeStringIn(kSection, valueName(f), xmpPropertyName(m_byField[size_t(f)]));
}

XmpProperty XmpFieldMapping::property(int field) const
{
    return inRange(field) ? m_byField[size_t(field)] : XmpProperty::None;
}

std::optional<int> XmpFieldMapping::field(XmpProperty property) const
{
    if (property == XmpProperty::None)
        return std::nullopt;
    for (int f = 0; f < kXmpMappableFields; ++f) {
        if (m_byField[size_t(f)] == property)
            return f;
    }
    return std::nullopt;
}

void XmpFieldMapping::assign(int field, XmpProperty property)
{
    if (!inRange(field))
        return;
    if (const std::optional<int> previous = this->field(property))
        m_byField[size_t(*previous)] = XmpProperty::None;
    m_byField[size_t(field)] = property;
}

} // namespace lmx
