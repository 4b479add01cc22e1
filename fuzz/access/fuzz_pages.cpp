// The pages of the tables of export.mdb replaced by any bytes (the catalogue kept): reading
// and appending end in rows or in the documented failure, never a crash, a hang or a write
// outside the file.
#include "MdbHelperForFuzzing.h"
#include "access/AccessError.h"
#include "access/AccessTableReader.h"
#include "access/JetTableAppender.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

constexpr int kPageSize = 4096;
constexpr int kKeptPages = 24; // header, database map and catalogue

QByteArray keptPages()
{
    QFile f(QStringLiteral(LUMAREX_FIXTURES_DIR "/access/export.mdb"));
    if (!f.open(QIODevice::ReadOnly))
        std::abort();
    return f.read(qint64(kKeptPages) * kPageSize);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const QByteArray kept = keptPages();
    static QTemporaryDir dir;
    lmx::fuzz::helperReports();
    const lmx::MdbHelper& helper = lmx::fuzz::quickHelper();
    if (size > 64 * kPageSize)
        return 0;
    const QString path = dir.filePath(QStringLiteral("fuzz.mdb"));
    QByteArray file = kept;
    file.append(reinterpret_cast<const char*>(data), qsizetype(size));
    file.append(QByteArray((kPageSize - file.size() % kPageSize) % kPageSize, '\0'));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(file);
    }
    for (const QString& table :
         {QStringLiteral("Images"), QStringLiteral("ImagesFilled"), QStringLiteral("Wide")}) {
        try {
            lmx::AccessTableReader reader(path, table, QLocale::c(),
                                          lmx::AccessTableReader::Source::TableOrQuery, {}, helper);
            lmx::AccessRow row;
            for (int n = 0; n < 1000 && reader.next(row); ++n) {
            }
        } catch (const lmx::AccessError&) {
        }
        try {
            lmx::JetTableAppender appender(path, table, helper);
            lmx::JetTableAppender::Values values;
            values.fill(QStringLiteral("Запись"));
            for (int n = 0; n < 40; ++n)
                appender.append(values);
        } catch (const lmx::AccessError&) {
        }
    }
    lmx::fuzz::checkHelperReports();
    return 0;
}
