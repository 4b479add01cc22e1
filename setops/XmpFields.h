#pragma once

#include "document/Fields.h"
#include "document/XmpFieldMapping.h"

#include <QString>

#include <array>
#include <functional>
#include <optional>

namespace lmx {

// What one record gives to its picture's XMP: fields 1..12 with the set's names for them.
struct XmpRecord
{
    std::array<QString, kXmpMappableFields> values;
    std::array<QString, kXmpMappableFields> names;
};

struct XmpWriteOutcome
{
    enum class Status : quint8 { Written, Unchanged, Refused };
    Status status = Status::Refused;
    QString file;   // the sidecar or picture written, or the one that refused
    QString reason; // why it was refused, for the user
};

// What a picture's XMP says of fields 1..12: nothing for a field it has no value for.
using XmpFieldValues = std::array<std::optional<QString>, kXmpMappableFields>;

struct XmpReadOutcome
{
    enum class Status : quint8 { Read, NoXmp, Refused };
    Status status = Status::NoXmp;
    XmpFieldValues values;
    QString file;
    QString reason;
};

// The file side, given by the imaging layer: both run off the user-interface thread and may
// run on several threads at once, one picture each.
using XmpWriter = std::function<XmpWriteOutcome(const QString& picture, const XmpRecord& record)>;
// `names` are the fields' names in the set being filled.
using XmpReader = std::function<XmpReadOutcome(
    const QString& picture, const std::array<QString, kXmpMappableFields>& names)>;

} // namespace lmx
