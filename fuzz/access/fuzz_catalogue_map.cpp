// The references to the catalogue table's owned-pages and free-pages maps in export.mdb
// (page 2, offset 55) replaced by any bytes: libmdb walks these maps while reading the
// catalogue, before the reader or the appender can look at the target table.
#include "MdbHelperForFuzzing.h"
#include "access/AccessError.h"
#include "access/AccessTableReader.h"
#include "access/JetTableAppender.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

constexpr qsizetype kMapReferences = 2 * 4096 + 55;
constexpr std::size_t kReferenceBytes = 8;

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
    if (size > kReferenceBytes)
        return 0;
    QByteArray file = original;
    file.replace(kMapReferences, qsizetype(size), reinterpret_cast<const char*>(data),
                 qsizetype(size));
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
        for (int n = 0; n < 100 && reader.next(row); ++n) {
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
