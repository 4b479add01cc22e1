// The fields of a sidecar from arbitrary bytes, and the merge of a record into them: Exiv2's
// failures stay inside, and a merged packet always parses and gives the record back exactly.
#include "imaging/XmpFieldsPacket.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace lmx;
    const std::string packet(reinterpret_cast<const char*>(data), size);
    XmpRecord record;
    for (int f = 0; f < kXmpMappableFields; ++f) {
        record.names[size_t(f)] = QStringLiteral("Поле %1").arg(f);
        record.values[size_t(f)] = QStringLiteral("значение; %1,\n").arg(f);
    }
    record.values[3].clear();
    const XmpFieldMapping mapping = XmpFieldMapping::builtIn();
    (void)xmpFieldValues(packet, record.names, mapping);
    const XmpPacketMerge merge = mergeXmpFields(packet, record, mapping);
    if (merge.outcome != XmpPacketMerge::Outcome::Changed)
        return 0;
    const std::optional<XmpFieldValues> back =
        xmpFieldValues(merge.packet, record.names, XmpFieldMapping::none());
    if (!back)
        std::abort();
    for (int f = 0; f < kXmpMappableFields; ++f) {
        if ((*back)[size_t(f)] != record.values[size_t(f)])
            std::abort();
    }
    return 0;
}
