#pragma once

#include "document/Fields.h"

#include <QString>
#include <QStringView>

#include <array>
#include <optional>
#include <span>

namespace lmx {

class ProfileStore;

// The standard XMP properties other programs show, each fed by at most one field of a set.
enum class XmpProperty : quint8 {
    None,
    Title,       // dc:title, language alternative (x-default)
    Description, // dc:description, language alternative (x-default)
    Subject,     // dc:subject, a bag of keywords split at ";" and ","
    City,        // photoshop:City
    Country,     // photoshop:Country
    Location,    // Iptc4xmpCore:Location
    Creator,     // dc:creator, an ordered list of one name
    Rights,      // dc:rights, language alternative (x-default)
};

// The properties in the order the field settings offer them, None first; the name is the
// one of the command line and the profile store ("dc:title", "none").
std::span<const XmpProperty> xmpProperties();
QString xmpPropertyName(XmpProperty property);
std::optional<XmpProperty> xmpPropertyByName(QStringView name);

// Fields 1..12 can feed a property; field 13 names the picture itself.
inline constexpr int kXmpMappableFields = kFieldCount - 1;

// Which field feeds which standard property. Kept in the program's settings (section
// "XmpMapping", values "Field1".."Field12" holding a property name), never in
// the set file. Built in: field 1 (the name) as dc:title, field 2 as dc:description, field 3
// as dc:subject, no others.
class XmpFieldMapping
{
public:
    static XmpFieldMapping builtIn();
    static XmpFieldMapping none() { return {}; }
    // A value that is absent or names no property keeps the built-in choice of its field.
    static XmpFieldMapping load(const ProfileStore& store);
    void save(ProfileStore& store) const;

    XmpProperty property(int field) const;
    // The field feeding `property`, if any.
    std::optional<int> field(XmpProperty property) const;
    // Gives `property` to `field`; a field that fed it before feeds nothing now.
    void assign(int field, XmpProperty property);

    bool operator==(const XmpFieldMapping&) const = default;

    static inline const QString kSection = QStringLiteral("XmpMapping");

private:
    std::array<XmpProperty, kXmpMappableFields> m_byField{};
};

// Whether "add all" fills the new records from the program's own XMP of their pictures: a
// setting of the program (registry value giDop4), on unless turned off.
inline const QString kAddingReadsXmpValue = QStringLiteral("giDop4");
bool addingReadsXmp(const ProfileStore& store);

} // namespace lmx
