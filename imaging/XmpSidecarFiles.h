#pragma once

#include "setops/XmpFields.h"

namespace lmx {

// The picture's fields merged into its sidecar (XmpSidecarPath.h), written atomically; the
// picture itself is not touched. Each file is synced before it replaces the old one, its folder
// is not: the writer of a run syncs each folder once after its last file. A sidecar that does not
// parse, is not a regular file or is too large is left alone and refused with the reason.
XmpWriteOutcome writeXmpSidecar(const QString& picture, const XmpRecord& record,
                                const XmpFieldMapping& mapping);
// The fields merged into the XMP inside a JPEG, PNG, TIFF or WebP picture: the file is
// rewritten whole and atomically, with nothing but its XMP changed. A sidecar that exists is
// updated too, since readers look there first. Other formats (camera raw files among them) get
// a sidecar instead.
XmpWriteOutcome embedXmpFields(const QString& picture, const XmpRecord& record,
                               const XmpFieldMapping& mapping);
// The fields of the sidecar (NAME.EXT.xmp, then NAME.xmp) or, without one, of the XMP
// inside the picture.
XmpReadOutcome readXmpFields(const QString& picture,
                             const std::array<QString, kXmpMappableFields>& names,
                             const XmpFieldMapping& mapping);

XmpWriter xmpWriter(const XmpFieldMapping& mapping, bool embed);
XmpReader xmpReader(const XmpFieldMapping& mapping);

// The most a sidecar may hold: XMP packets are kilobytes, darktable's longest histories
// a few megabytes.
inline constexpr qint64 kMaxXmpSidecarBytes = qint64(64) << 20;

} // namespace lmx
