#pragma once

#include "document/Fields.h"
#include "document/XmpFieldMapping.h"
#include "platform/UserInterface.h"

#include <array>

namespace lmx {

// Dialog 149: the 13 field names (gsSelName) and show-name flags (giSelView) in and out.
class FieldSettingsRequest : public DialogRequest
{
public:
    QString dialogName() const override { return name(); }
    static QString name() { return QStringLiteral("CNastrFields"); }

    std::array<QString, kFieldCount> names;
    std::array<int, kFieldCount> showName{};
    // The standard XMP property each of fields 1..12 feeds: a setting of the program, not of
    // the set.
    std::array<XmpProperty, kXmpMappableFields> xmp{};
};

} // namespace lmx
