/*
 * Checks the conversion between Windows-1252 bytes and text in both directions. All 256 byte
 * values must survive a round trip, known pairs are compared each way, and characters without a
 * byte must leave as question marks.
 */
#include "base/windows1252.h"

#include <QTest>

class TestWindows1252 : public QObject
{
    Q_OBJECT

private slots:
    void everyByteRoundTrips();
    void knownCharacters_data();
    void knownCharacters();
    void unmappableGoesOutAsQuestionMark_data();
    void unmappableGoesOutAsQuestionMark();
};

void TestWindows1252::everyByteRoundTrips()
{
    QByteArray all;
    for (int byte = 0; byte < 256; ++byte)
        all.append(static_cast<char>(byte));
    // The round trip only works if each byte gets a character of its own, including the bytes the
    // code page leaves undefined, such as 0x81.
    const QString text = fromWindows1252(all);
    QCOMPARE(text.size(), 256);
    QCOMPARE(toWindows1252(text), all);
}

void TestWindows1252::knownCharacters_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("unicode");
    QTest::newRow("A") << 0x41 << 0x41;
    QTest::newRow("c cedilla") << 231 << 0xE7;
    QTest::newRow("euro") << 0x80 << 0x20AC;
    QTest::newRow("ellipsis") << 0x85 << 0x2026;
    QTest::newRow("S caron") << 0x8A << 0x0160;
    QTest::newRow("left quote") << 0x91 << 0x2018;
    QTest::newRow("trade mark") << 0x99 << 0x2122;
    QTest::newRow("Y diaeresis") << 0x9F << 0x0178;
    QTest::newRow("undefined 81") << 0x81 << 0x81;
    QTest::newRow("undefined 9D") << 0x9D << 0x9D;
    QTest::newRow("no-break space") << 0xA0 << 0xA0;
    QTest::newRow("marker 254") << 0xFE << 0xFE;
    QTest::newRow("y diaeresis") << 0xFF << 0xFF;
    QTest::newRow("zero") << 0 << 0;
    QTest::newRow("substitute control") << 0x1A << 0x1A;
}

void TestWindows1252::knownCharacters()
{
    QFETCH(int, byte);
    QFETCH(int, unicode);
    const char raw = static_cast<char>(byte);
    // The length is given, so that the zero byte counts as a character and not as the end of a
    // string.
    QCOMPARE(fromWindows1252(QByteArrayView(&raw, 1)), QString(QChar(unicode)));
    QCOMPARE(toWindows1252(QString(QChar(unicode))), QByteArray(1, raw));
}

void TestWindows1252::unmappableGoesOutAsQuestionMark_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    // Byte 0x80 already stands for the euro sign; writing U+0080 as that byte would turn it into a
    // euro when read back.
    QTest::newRow("C1 control with a code page character")
        << QString(QChar(0x80)) << QByteArray("?");
    QTest::newRow("Greek") << QStringLiteral("aΩb") << QByteArray("a?b");
    // One character in two UTF-16 units gives one question mark, not two.
    QTest::newRow("beyond 16 bits, one character")
        << QStringLiteral("x\U0001F600y") << QByteArray("x?y");
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << QByteArray("?");
    QTest::newRow("Portuguese text") << QStringLiteral("Preços") << QByteArray("Pre\xE7os");
}

void TestWindows1252::unmappableGoesOutAsQuestionMark()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(toWindows1252(text), bytes);
}

QTEST_APPLESS_MAIN(TestWindows1252)
#include "tst_windows1252.moc"
