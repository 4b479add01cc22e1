#pragma once

#include "setops/XmpFields.h"

#include <string>

namespace Exiv2 {
class XmpData;
}

namespace lmx {

// The fields of a record in an XMP model: every field into the program's own namespace (a
// sequence of {Number, Label, Value}, Label the field's name in its set), the mapped ones also
// into their standard properties. Every other property stays as it was. A mapped field that
// is empty leaves its property alone (another program's description is not erased by a field
// nobody filled); dc:title, dc:description and dc:rights change only their x-default item.
enum class XmpApply : quint8 { Changed, Unchanged };
XmpApply applyXmpFields(Exiv2::XmpData& xmp, const XmpRecord& record,
                        const XmpFieldMapping& mapping);

// The fields an XMP model gives, into a set whose fields are named `names`: the own namespace
// first (each value to the field of its label when exactly one field has that name, else to
// the field of its number), then the mapped standard properties for the fields still without
// a value, cut to the field's length. Empty own-namespace values are values; empty standard
// properties are not.
XmpFieldValues xmpFieldValues(const Exiv2::XmpData& xmp,
                              const std::array<QString, kXmpMappableFields>& names,
                              const XmpFieldMapping& mapping);

// Why a record cannot go into XMP, for the user; empty when it can. XML holds no control
// characters but tab, line feed and carriage return, and no lone surrogate.
QString xmpUnwritableReason(const XmpRecord& record);

// The same on serialised packets (the sidecar's whole text). `existing` empty: a new packet.
struct XmpPacketMerge
{
    // Unserialisable: Exiv2 would write text that is not XML (it writes a namespace URI with a
    // quote in it unescaped), which no reader could parse again.
    enum class Outcome : quint8 { Changed, Unchanged, Unparsable, Unserialisable };
    Outcome outcome = Outcome::Unparsable;
    std::string packet; // the new sidecar's text when Changed
};
XmpPacketMerge mergeXmpFields(const std::string& existing, const XmpRecord& record,
                              const XmpFieldMapping& mapping);
// Nothing when the packet does not parse.
std::optional<XmpFieldValues> xmpFieldValues(const std::string& packet,
                                             const std::array<QString, kXmpMappableFields>& names,
                                             const XmpFieldMapping& mapping);
// The text of a sidecar holding `xmp`, as Exiv2 lays it out.
std::string xmpSidecarText(const Exiv2::XmpData& xmp);
// Whether serialised XMP is well-formed XML.
bool isWellFormedXml(const std::string& packet);

} // namespace lmx
