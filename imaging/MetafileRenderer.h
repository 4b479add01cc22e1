#pragma once

#include "imaging/ImageFormat.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace lmx {

// The helper program that draws metafiles, and what it may cost before it is killed.
struct MetafileHelper
{
    QString program; // empty: no helper found, every metafile fails
    int timeLimitMs = 10000;
    qint64 memoryLimitBytes = qint64(2) << 30;
    qint64 pictureBudgetBytes = qint64(1) << 30; // a larger picture is refused from its header

    // lumarex-metafile where findHelperProgram() finds it (LUMAREX_METAFILE_HELPER first).
    static MetafileHelper standard();
};

struct RenderedMetafile
{
    QImage image;   // null on failure
    QSize fullSize; // the metafile's own size (96 pixels per inch), whatever it was drawn at
};

// Draws a WMF or EMF on a white ground fitted in boundingSide x boundingSide (never enlarged;
// at its own size for 0), in a child process of `helper`, one per call (callable from any
// thread). The picture is drawn at that size, never at the size its header states first. A
// null image when the file cannot be read or has no size, and when the helper crashes, runs
// out of time or memory or answers anything but a whole picture.
RenderedMetafile renderMetafile(ImageFormat format, const QByteArray& data,
                                const MetafileHelper& helper = MetafileHelper::standard(),
                                int boundingSide = 0);

} // namespace lmx
