#pragma once

#include "setops/IdenticalFiles.h"

#include <QList>
#include <QStringList>

namespace lmx {

// Pictures among `paths` that are one picture resized, recompressed or converted: their
// perceptual hashes differ in at most kNearDuplicateDistance bits, joined through each other.
// Each group holds two or more paths, the largest picture first (by pixels, then bytes), then
// the oldest file; groups in the order of their first path in `paths`. Files that cannot be
// decoded are in no group. `progress` as for findIdenticalFiles.
// With a cache, the pictures it knows unchanged are not decoded again.
class PictureHashCache;
QList<QStringList> findSimilarPictures(const QStringList& paths, const FileProgress& progress = {},
                                       PictureHashCache* cache = nullptr);

} // namespace lmx
