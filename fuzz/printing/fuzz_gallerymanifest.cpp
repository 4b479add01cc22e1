// Any bytes in a gallery folder's manifest are read as some entries or none: never a crash,
// and what was read writes back and reads again to the same entries.
#include "printing/GalleryManifest.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir dir;
    {
        QFile file(dir.filePath(lmx::GalleryManifest::fileName()));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    const lmx::GalleryManifest read = lmx::GalleryManifest::read(dir.path());
    if (!read.write(dir.path(), nullptr))
        std::abort();
    if (lmx::GalleryManifest::read(dir.path()).entries != read.entries)
        std::abort();
    return 0;
}
