#pragma once

#include "setops/IdenticalFiles.h"

#include <QList>
#include <QStringList>

namespace lmx {

// Pictures among `paths` that are one picture resized, recompressed or converted: their
// perceptual hashes differ in at most kNearDuplicateDistance bits, joined through each other.
// Each file is decoded once whatever its names. Each group holds two or more names, the
// largest picture first (by pixels, then bytes), then the oldest file; the names of one file
// are always of one group; groups in the order of their first name in `paths`. Files that
// cannot be decoded are in no other group. `progress` as for findIdenticalFiles.
// With a cache, the pictures it knows unchanged are not decoded again.
class PictureHashCache;
QList<DuplicateGroup> findSimilarPictures(const QStringList& paths,
                                          const FileProgress& progress = {},
                                          PictureHashCache* cache = nullptr);

} // namespace lmx
