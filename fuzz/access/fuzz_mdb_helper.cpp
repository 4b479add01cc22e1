// The property blocks in the catalogue of export.mdb (the rows of MSysObjects on pages 14 and
// 23) replaced by any bytes: libmdb parses them inside mdb_read_catalog, where a damaged length
// makes it read past its buffer, crash or loop. Read and appended through the database reader,
// the program gets rows or the documented failure, and the reader's own code has no fault.
#include "MdbHelperForFuzzing.h"
#include "access/AccessError.h"
#include "access/AccessTableReader.h"
#include "access/JetTableAppender.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

struct Region
{
    qsizetype offset;
    qsizetype length;
};
// Byte 0 of the input picks the region, the rest replaces its first bytes.
constexpr Region kRegions[] = {{14 * 4096 + 2820, 512}, {23 * 4096 + 3761, 4096 - 3761}};

QByteArray database()
{
    QFile f(QStringLiteral(LUMAREX_FIXTURES_DIR "/access/export.mdb"));
    if (!f.open(QIODevice::ReadOnly))
        std::abort();
    return f.readAll();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const QByteArray original = database();
    static QTemporaryDir dir;
    lmx::fuzz::helperReports();
    const lmx::MdbHelper& helper = lmx::fuzz::quickHelper();
    if (size < 1)
        return 0;
    const Region region = kRegions[data[0] % std::size(kRegions)];
    const auto length = std::min<qsizetype>(qsizetype(size) - 1, region.length);
    QByteArray file = original;
    file.replace(region.offset, length, reinterpret_cast<const char*>(data + 1), length);
    const QString path = dir.filePath(QStringLiteral("fuzz.mdb"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(file);
    }
    try {
        lmx::AccessTableReader reader(path, QStringLiteral("ImagesFilled"), QLocale::c(),
                                      lmx::AccessTableReader::Source::TableOrQuery, {}, helper);
        lmx::AccessRow row;
        while (reader.next(row)) {
        }
    } catch (const lmx::AccessError&) {
    }
    try {
        lmx::JetTableAppender appender(path, QStringLiteral("Images"), helper);
        lmx::JetTableAppender::Values values;
        values.fill(QStringLiteral("Запись"));
        appender.append(values);
    } catch (const lmx::AccessError&) {
    }
    lmx::fuzz::checkHelperReports();
    return 0;
}
