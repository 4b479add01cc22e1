/*
 * Checks the conversion between cp1251 bytes and UTF-16 text, and the case folding and ordering
 * built on that code page. The conversion tests go through all 256 codes and then see how text
 * without a code is refused or replaced. Folding and comparison run over rows of pairs in both
 * directions. The ordering rows show that the byte codes decide the order, not the Unicode values.
 */
#include "platform/Cp1251.h"

#include <QTest>

using namespace lmx;
using namespace Qt::StringLiterals;

class TestCp1251 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyCodeRoundTrips()
    {
        QByteArray all;
        for (int c = 0; c < 256; ++c)
            all.append(static_cast<char>(c));
        const QString text = cp1251::decode(all);
        QCOMPARE(text.size(), 256);
        QByteArray back;
        QVERIFY2(cp1251::encodeAppend(text, back), "every decoded character must encode again");
        QCOMPARE(back, all);
        // 256 different characters mean that no two codes share one, which is what makes the way
        // back unambiguous.
        QSet<char16_t> distinct;
        for (QChar c : text)
            distinct.insert(c.unicode());
        QCOMPARE(distinct.size(), 256);
    }

    void knownCodes_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("unicode");
        QTest::newRow("A") << 0x41 << 0x41;
        QTest::newRow("Ђ") << 0x80 << 0x0402;
        QTest::newRow("euro") << 0x88 << 0x20AC;
        // The one code without a character maps to the control character of the same value, so any
        // byte string survives decoding and encoding.
        QTest::newRow("unassigned 0x98") << 0x98 << 0x0098;
        QTest::newRow("nbsp") << 0xA0 << 0x00A0;
        QTest::newRow("Ё") << 0xA8 << 0x0401;
        QTest::newRow("numero") << 0xB9 << 0x2116;
        QTest::newRow("ё") << 0xB8 << 0x0451;
        QTest::newRow("А") << 0xC0 << 0x0410;
        QTest::newRow("я") << 0xFF << 0x044F;
    }
    void knownCodes()
    {
        QFETCH(int, code);
        QFETCH(int, unicode);
        QCOMPARE(int(cp1251::charOf(static_cast<unsigned char>(code))), unicode);
        QCOMPARE(cp1251::codeOf(static_cast<char16_t>(unicode)), code);
    }

    void representability()
    {
        QVERIFY(cp1251::isRepresentable(u"Имя файла №1.jpg"));
        QVERIFY(!cp1251::isRepresentable(u"naïve.jpg"));
        QVERIFY(!cp1251::isRepresentable(QString::fromUtf8("\xF0\x9F\x98\x80"))); // emoji
        QByteArray out("x");
        // "ab" could be encoded before 'ï' stops the work, yet out must not become "xab": a caller
        // can fall back to another form without cutting the buffer back.
        QVERIFY(!cp1251::encodeAppend(u"ab\u00efc", out));
        QCOMPARE(out, QByteArray("x")); // a failed encoding leaves the output as it was
        QCOMPARE(cp1251::encodeLossy(u"a\u00efb"), QByteArray("a?b"));
    }

    void caseFolding_data()
    {
        QTest::addColumn<QString>("upper");
        QTest::addColumn<QString>("lower");
        QTest::newRow("latin") << u"ABC XYZ"_s << u"abc xyz"_s;
        QTest::newRow("russian") << u"АБВГДЕЖЗИЙЯ"_s << u"абвгдежзийя"_s;
        QTest::newRow("yo") << u"Ё"_s << u"ё"_s;
        // These pairs are not at the fixed distance of 0x20 that separates А (0xC0) from а (0xE0):
        // Ђ and ђ are 0x80 and 0x90, Ў and ў are 0xA1 and 0xA2. Adding a constant would break
        // them.
        QTest::newRow("serbian and ukrainian") << u"ЂЃЉЊЌЋЏЎЈҐЄЇІЅ"_s << u"ђѓљњќћџўјґєїіѕ"_s;
        QTest::newRow("no case") << u"1_.№«»"_s << u"1_.№«»"_s;
    }
    void caseFolding()
    {
        QFETCH(QString, upper);
        QFETCH(QString, lower);
        QCOMPARE(cp1251::toLower(upper), lower);
        QCOMPARE(cp1251::toUpper(lower), upper);
    }

    // Text that can be encoded before folding can still be encoded after it.
    void foldingStaysInCodePage()
    {
        // Upper case of micro sign is Greek Mu, which has no code: the sign stays.
        QCOMPARE(cp1251::toUpper(u"\u00b5"), u"\u00b5"_s);
        // Characters outside the code page are not folded at all.
        QCOMPARE(cp1251::toLower(u"\u00c9"), u"\u00c9"_s);
    }

    void ordering_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("caseSensitive");
        QTest::addColumn<int>("expected");
        QTest::newRow("ascii") << u"abc"_s << u"abd"_s << 1 << -1;
        QTest::newRow("prefix first") << u"ab"_s << u"abc"_s << 1 << -1;
        QTest::newRow("upper before lower") << u"B"_s << u"a"_s << 1 << -1;
        QTest::newRow("no case: lower forms") << u"B"_s << u"a"_s << 0 << 1;
        // '_' is 0x5F, between the capitals and the small letters. Folding to lower case compares
        // it with 'b' (0x62) and puts it first; folding to upper case would compare it with 'B'
        // (0x42) and turn the result round.
        QTest::newRow("underscore before letters, no case")
            << u"a_b.jpg"_s << u"ab.jpg"_s << 0 << -1;
        QTest::newRow("underscore after capitals, case") << u"A_b"_s << u"AB"_s << 1 << 1;
        QTest::newRow("cyrillic after latin") << u"я"_s << u"z"_s << 1 << 1;
        // By code ё is 0xB8 and а is 0xE0, so ё comes first; by Unicode value, 0x0451 against
        // 0x0430, it would come second.
        QTest::newRow("ё before а by code") << u"ё"_s << u"а"_s << 1 << -1;
        QTest::newRow("equal no case") << u"ФОТО"_s << u"фото"_s << 0 << 0;
        // U+00EF is below U+044F, yet it sorts later: characters without a code form a group
        // behind those with one.
        QTest::newRow("outside code page after all") << u"\u00ef"_s << u"я"_s << 1 << 1;
        QTest::newRow("outside by code point") << u"\u00ef"_s << u"\u0100"_s << 1 << -1;
        // The emoji's first UTF-16 unit is 0xD83D, less than 0xFFEE, so comparing unit by unit
        // would give -1. The whole code point, 0x1F600, has to be compared.
        QTest::newRow("above BMP after BMP")
            << QString::fromUtf8("\xF0\x9F\x98\x80") << u"\uffee"_s << 1 << 1;
    }
    void ordering()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, caseSensitive);
        QFETCH(int, expected);
        const int r = caseSensitive ? cp1251::compare(a, b) : cp1251::compareNoCase(a, b);
        QCOMPARE(r, expected);
        // Swapping the arguments must negate the result, as sorting relies on that. The values are
        // exactly -1, 0 and 1, not just a sign.
        const int rr = caseSensitive ? cp1251::compare(b, a) : cp1251::compareNoCase(b, a);
        QCOMPARE(rr, -expected);
    }
};

QTEST_GUILESS_MAIN(TestCp1251)
#include "tst_platform_cp1251.moc"
