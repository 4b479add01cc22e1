/*
 * Checks a binary format for strings, string lists and 32-bit integers from both ends. Expected
 * bytes are spelled out by hand and compared with what ArchiveWriter appends to a QByteArray, then
 * ArchiveReader has to turn the bytes back into the value. The data-driven tests sit on the
 * lengths and counts where a prefix changes from one form to a longer one. The last tests hand the
 * reader damaged bytes, where a read must report failure instead of returning partial data.
 */
#include "platform/ArchiveReader.h"
#include "platform/ArchiveWriter.h"

#include <QTest>

using namespace lmx;
using namespace Qt::StringLiterals;

namespace {

QByteArray stringBytes(const QString& s)
{
    QByteArray out;
    ArchiveWriter(out).writeString(s);
    return out;
}

// Taking ints lets byte values above 0x7F be listed without narrowing errors. The cast keeps one
// byte, so a computed entry such as a string length must stay below 256.
QByteArray le(std::initializer_list<int> bytes)
{
    QByteArray out;
    for (int b : bytes)
        out.append(static_cast<char>(b));
    return out;
}

} // namespace

class TestArchive : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void lengthPrefixes_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<QByteArray>("prefix");
        QTest::newRow("0") << 0 << le({0x00});
        QTest::newRow("254") << 254 << le({0xFE});
        // 0xFF cannot stand for length 255, because it announces a 2-byte length: 255 becomes
        // 0xFF, then 0x00FF with the low byte first.
        QTest::newRow("255") << 255 << le({0xFF, 0xFF, 0x00});
        QTest::newRow("65533") << 65533 << le({0xFF, 0xFD, 0xFF});
        // 65534 is 0xFFFE, and after the leading 0xFF those two bytes announce wide text. The
        // length therefore moves on to the 4-byte form: 0xFF, 0xFFFF, then 0x0000FFFE.
        QTest::newRow("65534 (would be the wide marker)")
            << 65534 << le({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00});
        QTest::newRow("70000") << 70000 << le({0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00});
    }
    void lengthPrefixes()
    {
        QFETCH(int, length);
        QFETCH(QByteArray, prefix);
        const QString text(length, u'ж');
        const QByteArray bytes = stringBytes(text);
        QCOMPARE(bytes.left(prefix.size()), prefix);
        // The text takes one byte per character in the code page, so 70000 characters give 7 +
        // 70000 bytes.
        QCOMPARE(bytes.size(), prefix.size() + length);
        if (length > 0)
            QCOMPARE(static_cast<unsigned char>(bytes.back()), 0xE6u); // 'ж' in cp1251
        ArchiveReader reader(bytes);
        QString back;
        QVERIFY(reader.readString(back));
        QCOMPARE(back, text);
        // Being at the end shows that the reader consumed exactly the prefix and the text; a
        // prefix read too short would leave bytes over.
        QVERIFY(reader.atEnd());
    }

    void countPrefixes_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QByteArray>("prefix");
        QTest::newRow("0") << 0 << le({0x00, 0x00});
        // Counts have no leading 0xFF and no wide marker, so 65534 still fits in two bytes. Here
        // 0xFFFF is the escape to four bytes, which is why 65535 itself needs the long form.
        QTest::newRow("65534") << 65534 << le({0xFE, 0xFF});
        QTest::newRow("65535") << 65535 << le({0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00});
        QTest::newRow("70000") << 70000 << le({0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00});
    }
    void countPrefixes()
    {
        QFETCH(int, count);
        QFETCH(QByteArray, prefix);
        QByteArray out;
        ArchiveWriter(out).writeStringArray(QStringList(count, QString()));
        QCOMPARE(out.left(prefix.size()), prefix);
        QCOMPARE(out.size(), prefix.size() + count); // each empty string: one zero byte
        ArchiveReader reader(out);
        QStringList back;
        QVERIFY(reader.readStringArray(back));
        QCOMPARE(back.size(), count);
    }

    void intsAreLittleEndian()
    {
        QByteArray out;
        ArchiveWriter w(out);
        w.writeInt32(160);
        w.writeInt32(-2);
        QCOMPARE(out, le({0xA0, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF}));
        ArchiveReader r(out);
        std::int32_t a = 0, b = 0;
        QVERIFY(r.readInt32(a) && r.readInt32(b));
        QCOMPARE(a, 160);
        QCOMPARE(b, -2);
    }

    void wideFormReads()
    {
        // 0xFF, marker 0xFFFE, length 3 in UTF-16 units, then UTF-16LE "Яï!"
        const QByteArray bytes = le({0xFF, 0xFE, 0xFF, 0x03, 0x2F, 0x04, 0xEF, 0x00, 0x21, 0x00});
        ArchiveReader r(bytes);
        QString s;
        QVERIFY(r.readString(s));
        QCOMPARE(s, u"Яï!"_s);
        QVERIFY(r.atEnd());
    }

    void textOutsideCodePageIsWrittenWide()
    {
        const QString name = u"naïve €.jpg"_s;
        const QByteArray bytes = stringBytes(name);
        // 'ï' has no code in cp1251 although '€' has one, and a single such character turns the
        // whole string wide. The 11 characters give 4 + 22 = 26 bytes.
        QCOMPARE(bytes.left(4), le({0xFF, 0xFE, 0xFF, int(name.size())}));
        QCOMPARE(bytes.size(), 4 + 2 * name.size());
        ArchiveReader r(bytes);
        QString back;
        QVERIFY(r.readString(back));
        QCOMPARE(back, name);
    }

    void malformedInputFails_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("length past end") << le({0x05, 'a', 'b'});
        // The length is 0x0100 = 256, low byte first, with one byte of text behind it.
        QTest::newRow("2-byte length past end") << le({0xFF, 0x00, 0x01, 'a'});
        QTest::newRow("truncated 2-byte length") << le({0xFF, 0x10});
        // In a signed 32-bit integer this length would be -1, so a plain "length > remaining" test
        // on such a value would let it pass.
        QTest::newRow("4-byte length 0xFFFFFFFF") << le({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
        // The length counts UTF-16 units: 4 units need 8 bytes and 2 are there.
        QTest::newRow("wide length past end") << le({0xFF, 0xFE, 0xFF, 0x04, 0x41, 0x00});
        // After the marker a length is expected. A second marker there must be refused, not
        // skipped, or the last byte would make this a valid empty string.
        QTest::newRow("wide marker twice") << le({0xFF, 0xFE, 0xFF, 0xFF, 0xFE, 0xFF, 0x00});
    }
    void malformedInputFails()
    {
        QFETCH(QByteArray, bytes);
        ArchiveReader r(bytes);
        QString s;
        QVERIFY(!r.readString(s));
        QVERIFY(r.failed());
        std::int32_t v = 0;
        QVERIFY2(!r.readInt32(v), "after a failure every read fails");
    }

    void hugeCountFailsBeforeAllocating()
    {
        // The count is 0xFFFFFFFF. At one byte or more per string, the 494 bytes behind it can
        // hold 494 strings at most, so the count can be refused before the list reserves memory;
        // the capacity check below shows that nothing was reserved.
        QByteArray bytes = le({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
        bytes.append(QByteArray(494, '\0')); // a 500-byte file
        ArchiveReader r(bytes);
        QStringList list;
        QVERIFY(!r.readStringArray(list));
        QVERIFY(list.isEmpty());
        QCOMPARE(list.capacity(), 0);
    }
};

QTEST_GUILESS_MAIN(TestArchive)
#include "tst_platform_archive.moc"
