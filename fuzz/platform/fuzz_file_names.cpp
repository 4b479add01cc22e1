// Any bytes as a name on disk map to a string that gives the same bytes back and that maps to
// itself; any string, read as UTF-16, reaches a fixed point after one trip through the bytes.
// Showing either never fails.
#include "platform/FileNameBytes.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString name = lmx::fileNameFromBytes(bytes);
    if (lmx::fileNameToBytes(name) != bytes ||
        lmx::fileNameFromBytes(lmx::fileNameToBytes(name)) != name)
        std::abort();
    (void)lmx::displayedFileName(name);
    (void)lmx::readsAsCp1251(name);

    const QString text(reinterpret_cast<const QChar*>(data), qsizetype(size / 2));
    const QByteArray once = lmx::fileNameToBytes(text);
    const QString mapped = lmx::fileNameFromBytes(once);
    if (lmx::fileNameToBytes(mapped) != once)
        std::abort();
    (void)lmx::displayedFileName(text);
    (void)lmx::cp1251Spelling(text);
    return 0;
}
