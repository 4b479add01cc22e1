#pragma once

#include "AccessFixtures.h"

#include <QtEndian>

namespace lmx::test {

// export-indexed.mdb with four more indexes on its empty table PkF1: besides the primary key
// on F1, ByF2, ByF5 and ByF12 (not unique) and ByF13 (unique), each an empty leaf at the end
// of the file with its usage map in the table's map page. A table of five indexes to export
// into; the unindexed Images of export.mdb has the same 13 columns.
inline QString copyManyIndexTable(const QTemporaryDir& dir, const QString& as)
{
    constexpr int kPage = 4096;
    constexpr int kTdef = 24;
    constexpr int kMapPage = 25;
    constexpr int kEmptyRoot = 26;
    struct Added
    {
        int column;
        quint8 flags;
        const char16_t* name;
    };
    static const Added kAdded[] = {
        {1, 0x80, u"ByF2"}, {4, 0x80, u"ByF5"}, {11, 0x80, u"ByF12"}, {12, 0x81, u"ByF13"}};
    constexpr int kCount = int(std::size(kAdded));

    QByteArray file = fileBytes(fixturePath(u"access/export-indexed.mdb"_s));
    if (file.size() % kPage != 0 || file.size() < 30 * kPage)
        return {};
    const auto u16 = [&](qsizetype at) {
        return qFromLittleEndian<quint16>(file.constData() + at);
    };
    const auto put16 = [&](qsizetype at, quint16 v) { qToLittleEndian(v, file.data() + at); };
    const quint32 firstNew = quint32(file.size() / kPage);

    // The roots: empty leaves like the primary key's.
    const QByteArray emptyLeaf = file.mid(qsizetype(kEmptyRoot) * kPage, kPage);
    for (int i = 0; i < kCount; ++i)
        file.append(emptyLeaf);
    // The database map (page 1, one inline window from page 0) calls them used now.
    const qsizetype dbMap = kPage + (u16(kPage + 14) & 0x1FFF);
    for (quint32 p = firstNew; p < firstNew + quint32(kCount); ++p)
        file[dbMap + 5 + p / 8] = char(quint8(file[dbMap + 5 + p / 8]) & ~(1u << (p % 8)));

    // One inline usage map per new index, rows of the map page after its three.
    const qsizetype map = qsizetype(kMapPage) * kPage;
    int rows = u16(map + 12);
    int lowest = u16(map + 14 + 2 * (rows - 1)) & 0x1FFF;
    std::vector<quint32> mapRows;
    for (int i = 0; i < kCount; ++i) {
        const int length = 69;
        lowest -= length;
        QByteArray row(length, '\0');
        qToLittleEndian<quint32>(firstNew + quint32(i), row.data() + 1);
        row[5] = char(0x01);
        file.replace(map + lowest, length, row);
        put16(map + 14 + 2 * rows, quint16(lowest));
        mapRows.push_back((quint32(kMapPage) << 8) | quint32(rows));
        ++rows;
    }
    put16(map + 12, quint16(rows));
    put16(map + 2, quint16(lowest - (14 + 2 * rows)));

    // The definition: count blocks, real index blocks, logical blocks and names grow.
    const qsizetype tdef = qsizetype(kTdef) * kPage;
    QByteArray def = file.mid(tdef, kPage);
    const int columns = qFromLittleEndian<quint16>(def.constData() + 45);
    const int real = int(qFromLittleEndian<quint32>(def.constData() + 51));
    const int logical = int(qFromLittleEndian<quint32>(def.constData() + 47));
    const int length = int(qFromLittleEndian<quint32>(def.constData() + 8));
    if (real != 1 || logical != 1)
        return {};
    int at = 63 + 12 * real + 25 * columns;
    for (int c = 0; c < columns; ++c)
        at += 2 + qFromLittleEndian<quint16>(def.constData() + at);
    const int realAt = at;
    const int logicalAt = realAt + 52 * real;
    const int namesAt = logicalAt + 28 * logical;
    QByteArray realBlocks = def.mid(realAt, 52);
    QByteArray logicalBlocks = def.mid(logicalAt, 28);
    QByteArray names;
    for (int i = 0; i < kCount; ++i) {
        QByteArray r = def.mid(realAt, 52);
        for (int k = 0; k < 10; ++k) {
            qToLittleEndian<quint16>(0xFFFF, r.data() + 4 + 3 * k);
            r[4 + 3 * k + 2] = 0;
        }
        qToLittleEndian<quint16>(quint16(kAdded[i].column), r.data() + 4);
        r[6] = char(0x01);
        qToLittleEndian<quint32>(mapRows[size_t(i)], r.data() + 34);
        qToLittleEndian<quint32>(firstNew + quint32(i), r.data() + 38);
        r[46] = char(kAdded[i].flags);
        realBlocks += r;
        QByteArray l = def.mid(logicalAt, 28);
        qToLittleEndian<quint32>(quint32(real + i), l.data() + 4);
        qToLittleEndian<quint32>(quint32(real + i), l.data() + 8);
        l[23] = 0; // not a primary key
        logicalBlocks += l;
        const QString name = QString::fromUtf16(kAdded[i].name);
        QByteArray n(2 + 2 * name.size(), '\0');
        qToLittleEndian<quint16>(quint16(2 * name.size()), n.data());
        for (int c = 0; c < name.size(); ++c)
            qToLittleEndian<quint16>(name.at(c).unicode(), n.data() + 2 + 2 * c);
        names += n;
    }
    // The new names follow "PrimaryKey", before the definition's closing bytes.
    const int firstName = 2 + qFromLittleEndian<quint16>(def.constData() + namesAt);
    QByteArray rebuilt = def.left(63 + 12 * real) + QByteArray(12 * kCount, '\0') +
                         def.mid(63 + 12 * real, realAt - (63 + 12 * real)) + realBlocks +
                         logicalBlocks + def.mid(namesAt, firstName) + names +
                         def.mid(namesAt + firstName, length - namesAt - firstName);
    if (rebuilt.size() > kPage)
        return {};
    const int grown = int(rebuilt.size()) - length;
    qToLittleEndian<quint32>(quint32(rebuilt.size()), rebuilt.data() + 8);
    qToLittleEndian<quint32>(quint32(logical + kCount), rebuilt.data() + 47);
    qToLittleEndian<quint32>(quint32(real + kCount), rebuilt.data() + 51);
    qToLittleEndian<quint16>(quint16(qFromLittleEndian<quint16>(def.constData() + 2) - grown),
                             rebuilt.data() + 2);
    rebuilt.append(QByteArray(kPage - rebuilt.size(), '\0'));
    file.replace(tdef, kPage, rebuilt);

    const QString target = dir.filePath(as);
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(file) != file.size())
        return {};
    return target;
}

} // namespace lmx::test
