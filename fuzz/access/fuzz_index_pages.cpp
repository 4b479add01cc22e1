// The index pages of export-indexed.mdb replaced by any bytes, then exported into: the export
// is refused with the documented failure, or it writes an index that reads back in order.
// Never a crash, a hang or a write outside the file.
#include "access/AccessError.h"
#include "access/JetIndexTree.h"
#include "access/JetTableAppender.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

constexpr int kPageSize = 4096;

struct Target
{
    const char* table;
    std::uint32_t tdef;
    std::uint32_t page; // an index page of the table
    std::uint32_t root; // of its index
};
// One page each: the leaves of the small indexes, the root and a leaf of the two-level one.
constexpr Target kTargets[] = {{"PkF1", 24, 26, 26},       {"UniqueF13", 27, 29, 29},
                               {"AutoId", 32, 34, 34},     {"MultiCol", 37, 39, 39},
                               {"MultiCol", 37, 40, 40},   {"BigIndexed", 43, 45, 45},
                               {"BigIndexed", 43, 61, 45}, {"Cyrillic", 238, 240, 240}};

QByteArray fixture()
{
    QFile f(QStringLiteral(LUMAREX_FIXTURES_DIR "/access/export-indexed.mdb"));
    if (!f.open(QIODevice::ReadOnly))
        std::abort();
    return f.readAll();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const QByteArray original = fixture();
    static QTemporaryDir dir;
    if (size < 1 || size > kPageSize + 1)
        return 0;
    const Target& target = kTargets[data[0] % std::size(kTargets)];
    QByteArray file = original;
    std::copy(data + 1, data + size, file.begin() + qsizetype(target.page) * kPageSize);
    const QString path = dir.filePath(QStringLiteral("fuzz.mdb"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(file);
    }
    bool written = false;
    try {
        lmx::JetTableAppender appender(path, QString::fromLatin1(target.table));
        lmx::JetTableAppender::Values values;
        for (int n = 0; n < 60; ++n) {
            values.fill(QStringLiteral("Запись %1").arg(n % 7));
            values[0] = QStringLiteral("k%1.jpg").arg(n);
            values[12] = QStringLiteral("/a/%1.jpg").arg(n);
            appender.append(values);
        }
        appender.commit();
        written = true;
    } catch (const lmx::AccessError&) {
    }
    if (!written)
        return 0;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        std::abort();
    const QByteArray after = f.readAll();
    QByteArray page;
    // What was written must read back: a tree whose entries are in order.
    lmx::JetIndexTree::read(
        [&](std::uint32_t p) -> const QByteArray& {
            if (qsizetype(p + 1) * kPageSize > after.size())
                std::abort();
            page = after.mid(qsizetype(p) * kPageSize, kPageSize);
            return page;
        },
        target.root, target.tdef);
    return 0;
}
