// The pages of the tables of export.mdb replaced by any bytes (the catalogue kept): reading
// and appending end in rows or in the documented failure, never a crash, a hang or a write
// outside the file.
#include "MdbHelperForFuzzing.h"

#include <cstddef>
#include <cstdint>

namespace {

constexpr int kPageSize = 4096;
constexpr int kKeptPages = 24; // header, database map and catalogue

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const QByteArray kept =
        lmx::fuzz::accessFixture("export.mdb").left(kKeptPages * kPageSize);
    if (size > 64 * kPageSize)
        return 0;
    QByteArray file = kept;
    file.append(reinterpret_cast<const char*>(data), qsizetype(size));
    file.append(QByteArray((kPageSize - file.size() % kPageSize) % kPageSize, '\0'));
    const QString path = lmx::fuzz::writeDatabase(file);
    if (path.isEmpty())
        return 0;
    for (const QString& table :
         {QStringLiteral("Images"), QStringLiteral("ImagesFilled"), QStringLiteral("Wide")})
        lmx::fuzz::readAndAppend(path, table, table, 40);
    return 0;
}
