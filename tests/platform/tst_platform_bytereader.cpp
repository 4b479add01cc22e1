/*
 * Reads integers of one to eight bytes at given positions and compares them in both byte orders,
 * then tries positions outside the data. The byte order is fixed when the reader is built, while
 * position and ok flag go with each call. A failed read clears the flag and a good one leaves it
 * alone, so a caller can make a run of reads and test ok once at the end.
 */
#include "platform/ByteReader.h"

#include <QTest>

#include <limits>

using namespace lmx;

class TestByteReader : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsBothByteOrders()
    {
        const QByteArray bytes = QByteArray::fromHex("0102030405060708");
        ByteReader little(bytes);
        bool ok = true;
        QCOMPARE(little.u8(7, ok), std::uint8_t(0x08));
        // Bytes 02 03 give 0x0302 here and 0x0203 in the big-endian reader; the odd position shows
        // that reads need no alignment.
        QCOMPARE(little.u16(1, ok), std::uint16_t(0x0302));
        QCOMPARE(little.u32(4, ok), std::uint32_t(0x08070605));
        QCOMPARE(little.u64(0, ok), std::uint64_t(0x0807060504030201));
        QVERIFY(ok);
        const ByteReader big(bytes, true);
        QCOMPARE(big.u16(1, ok), std::uint16_t(0x0203));
        QCOMPARE(big.u32(4, ok), std::uint32_t(0x05060708));
        QCOMPARE(big.u64(0, ok), std::uint64_t(0x0102030405060708));
        QVERIFY(ok);
    }

    void outOfRange_data()
    {
        QTest::addColumn<qsizetype>("pos");
        QTest::addColumn<int>("width");
        const qsizetype huge = std::numeric_limits<qsizetype>::max();
        QTest::newRow("u16 at the last byte") << qsizetype(4) << 2;
        QTest::newRow("u32 one past") << qsizetype(2) << 4;
        QTest::newRow("u64 longer than the data") << qsizetype(0) << 8;
        QTest::newRow("u8 at the end") << qsizetype(5) << 1;
        QTest::newRow("negative") << qsizetype(-1) << 1;
        // Adding the width to this position overflows a signed qsizetype, so a bounds test written
        // as pos + width <= size would not catch it reliably.
        QTest::newRow("position that overflows") << huge << 4;
    }

    // Out of range gives 0 and clears ok; a later read in range does not set it again.
    void outOfRange()
    {
        QFETCH(qsizetype, pos);
        QFETCH(int, width);
        // With 0xff in all five bytes and value starting at 1, a result of 0 can come neither from
        // the data nor from a read that set nothing.
        const QByteArray bytes(5, '\xff');
        const ByteReader reader(bytes);
        bool ok = true;
        std::uint64_t value = 1;
        switch (width) {
        case 1:
            value = reader.u8(pos, ok);
            break;
        case 2:
            value = reader.u16(pos, ok);
            break;
        case 4:
            value = reader.u32(pos, ok);
            break;
        default:
            value = reader.u64(pos, ok);
        }
        QCOMPARE(value, std::uint64_t(0));
        QVERIFY(!ok);
        QCOMPARE(reader.u8(0, ok), std::uint8_t(0xff));
        QVERIFY2(!ok, "a good read does not hide an earlier failure");
    }
};

QTEST_GUILESS_MAIN(TestByteReader)
#include "tst_platform_bytereader.moc"
