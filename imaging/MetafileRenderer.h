#pragma once

#include "imaging/ImageFormat.h"

#include <QByteArray>
#include <QImage>
#include <QString>

namespace lmx {

// The helper program that draws metafiles, and what it may cost before it is killed.
struct MetafileHelper
{
    QString program; // empty: no helper found, every metafile fails
    int timeLimitMs = 10000;
    qint64 memoryLimitBytes = qint64(2) << 30;
    qint64 pictureBudgetBytes = qint64(1) << 30; // a larger picture is refused from its header

    // LUMAREX_METAFILE_HELPER when set, else lumarex-metafile beside the running program,
    // else the one on PATH.
    static MetafileHelper standard();
};

// Draws a WMF or EMF at its own size (96 pixels per inch) on a white ground, in a child process
// of `helper`, one per call (callable from any thread). A null image when the file cannot be
// read or has no size, and when the helper crashes, runs out of time or memory or answers
// anything but a whole picture.
QImage renderMetafile(ImageFormat format, const QByteArray& data,
                      const MetafileHelper& helper = MetafileHelper::standard());

} // namespace lmx
