#pragma once

#include "setops/PictureMetadata.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace lmx {

// The EXIF, XMP and IPTC metadata of a picture file, read with Exiv2. Nothing when the file
// cannot be read: not a regular file (a folder, a pipe, a device), unreadable, or malformed
// so that Exiv2 gives up. A file of a type without metadata gives an empty PictureMetadata.
// Only local files are opened, whatever the path looks like. Safe on several threads at once;
// Exiv2's own log stays silent.
std::optional<PictureMetadata> readPictureMetadata(const QString& path);
// The same for a picture in memory (the fuzz target's way in).
std::optional<PictureMetadata> readPictureMetadata(const QByteArray& data);

} // namespace lmx
