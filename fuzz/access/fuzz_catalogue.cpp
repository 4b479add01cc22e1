// Parts of the catalogue of export.mdb replaced by any bytes, as the import and the export read
// it through the database reader: the references to the catalogue table's owned-pages and
// free-pages maps (page 2, offset 55), which libmdb walks while reading the catalogue, and the
// property blocks of the rows of MSysObjects (pages 14 and 23), where a damaged length makes
// libmdb read past its buffer, crash or loop. The program gets rows or the documented failure,
// and the reader's own code has no fault.
#include "MdbHelperForFuzzing.h"

#include <cstddef>
#include <cstdint>
#include <iterator>

namespace {

struct Region
{
    qsizetype offset;
    qsizetype length;
};
// Byte 0 of the input picks the region, the rest replaces its first bytes.
constexpr Region kRegions[] = {
    {2 * 4096 + 55, 8}, {14 * 4096 + 2820, 512}, {23 * 4096 + 3761, 4096 - 3761}};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const QByteArray original = lmx::fuzz::accessFixture("export.mdb");
    if (size < 1)
        return 0;
    const Region region = kRegions[data[0] % std::size(kRegions)];
    const auto length = std::min<qsizetype>(qsizetype(size) - 1, region.length);
    QByteArray file = original;
    file.replace(region.offset, length, reinterpret_cast<const char*>(data + 1), length);
    const QString path = lmx::fuzz::writeDatabase(file);
    if (!path.isEmpty())
        lmx::fuzz::readAndAppend(path, QStringLiteral("ImagesFilled"), QStringLiteral("Images"), 1);
    return 0;
}
