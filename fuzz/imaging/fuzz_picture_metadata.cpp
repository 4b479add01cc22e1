// The metadata reader over arbitrary bytes: Exiv2's failures stay inside the reader, and every
// source's text of what it read stays one line.
#include "imaging/PictureMetadataReader.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<lmx::PictureMetadata> metadata = lmx::readPictureMetadata(bytes);
    if (!metadata)
        return 0;
    for (const lmx::MetadataSourceInfo& info : lmx::metadataSources()) {
        const QString text = lmx::metadataText(*metadata, info.source);
        if (text.contains(u'\n') || text.contains(u'\r') || text != text.trimmed())
            std::abort();
    }
    return 0;
}
