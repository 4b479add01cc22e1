#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace lmx {

// Where a picture's XMP sidecar lies: NAME.EXT.xmp (digiKam's and darktable's convention)
// first, then NAME.xmp (that of older programs); a name without extension has only the
// second. Paths are the program's mapped strings (FileNameBytes.h).
QStringList xmpSidecarCandidates(const QString& picture);
// The first candidate that exists, whatever its kind (a FIFO there is refused by its reader,
// not skipped for the next name).
std::optional<QString> existingXmpSidecar(const QString& picture);
// Where a write goes: into the sidecar that exists, otherwise a new NAME.EXT.xmp.
QString xmpSidecarForWriting(const QString& picture);

// The sidecar of a picture that was renamed, copied or found moved, taken along to the
// NAME.EXT.xmp of its new file, never over a sidecar that is there. A NAME.EXT.xmp is moved
// when the picture was moved; a NAME.xmp, which may serve another picture of that name, is
// always copied. True when there was nothing to carry or it was carried; false leaves it
// where it was.
enum class SidecarCarry : quint8 { Move, Copy };
bool carryXmpSidecar(const QString& oldPicture, const QString& newPicture, SidecarCarry how);

} // namespace lmx
