/*
 * Checks how typed text becomes a whole number in two steps: readNumber gives a double, then
 * roundToInt16 gives a 16-bit integer, or nothing when the number does not fit. Each row of the
 * first table goes through both steps in turn, so it holds the double expected halfway and the
 * integer expected at the end. The second table feeds doubles straight to the rounding, to pin
 * down where halves go.
 */
#include "base/numberreader.h"

#include <QTest>

#include <limits>

class TestNumberReader : public QObject
{
    Q_OBJECT

private slots:
    void reads_data();
    void reads();
    void roundsHalfToEven_data();
    void roundsHalfToEven();
};

void TestNumberReader::reads_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("fits");
    QTest::addColumn<int>("rounded");

    const double inf = std::numeric_limits<double>::infinity();
    // Port boxes are read with "&H" in front.
    QTest::newRow("port 378") << "&H378" << 888.0 << true << 888;
    QTest::newRow("port 3bc") << "&H3bc" << 956.0 << true << 956;
    QTest::newRow("port 378h") << "&H378h" << 888.0 << true << 888;
    QTest::newRow("port empty") << "&H" << 0.0 << true << 0;
    // The prefix is taken once: the second & is no hexadecimal digit, so reading stops before any
    // digit and gives 0.
    QTest::newRow("port &H378") << "&H&H378" << 0.0 << true << 0;
    QTest::newRow("port 0x378") << "&H0x378" << 0.0 << true << 0;
    // Four digits from 8000 up are read as negative 16-bit numbers: FFFF is 65535 - 65536 = -1.
    QTest::newRow("port FFFF") << "&HFFFF" << -1.0 << true << -1;
    QTest::newRow("port 8000") << "&H8000" << -32768.0 << true << -32768;
    QTest::newRow("port 7FFF") << "&H7fff" << 32767.0 << true << 32767;
    QTest::newRow("port 10000") << "&H10000" << 65536.0 << false << 0;
    // The count of digits, not the value, picks the width: with a fifth digit FFFF stays 65535,
    // beyond the 32767 that fits.
    QTest::newRow("port 0FFFF, five digits") << "&H0FFFF" << 65535.0 << false << 0;
    // Eight digits wrap at 32 bits in the same way; nine digits, below, do not wrap at all.
    QTest::newRow("port FFFFFFFF") << "&HFFFFFFFF" << -1.0 << true << -1;
    QTest::newRow("port 80000000") << "&H80000000" << -2147483648.0 << false << 0;
    QTest::newRow("port nine digits") << "&H100000000" << 4294967296.0 << false << 0;
    QTest::newRow("port blanks") << "&H 3 7\t8" << 888.0 << true << 888;
    QTest::newRow("lower-case prefix") << "&h10" << 16.0 << true << 16;

    QTest::newRow("timeout 500") << "500" << 500.0 << true << 500;
    QTest::newRow("timeout empty") << "" << 0.0 << true << 0;
    QTest::newRow("timeout abc") << "abc" << 0.0 << true << 0;
    QTest::newRow("timeout 12abc") << "12abc" << 12.0 << true << 12;
    QTest::newRow("timeout 2.5") << "2.5" << 2.5 << true << 2;
    QTest::newRow("timeout 3.5") << "3.5" << 3.5 << true << 4;
    QTest::newRow("timeout -1") << "-1" << -1.0 << true << -1;
    QTest::newRow("timeout 1E3") << "1E3" << 1000.0 << true << 1000;
    // The range is checked after rounding: 32767.5 goes to the even 32768 and is out, while
    // -32768.5 below goes to the even -32768 and fits.
    QTest::newRow("timeout 32767.5") << "32767.5" << 32767.5 << false << 0;
    QTest::newRow("timeout 40000") << "40000" << 40000.0 << false << 0;
    QTest::newRow("timeout -32768.5") << "-32768.5" << -32768.5 << true << -32768;
    QTest::newRow("timeout -32769") << "-32769" << -32769.0 << false << 0;
    QTest::newRow("timeout in hexadecimal") << "&H1F4" << 500.0 << true << 500;
    QTest::newRow("blanks inside digits") << " 1 2\t3\n" << 123.0 << true << 123;
    QTest::newRow("plus sign") << "+7" << 7.0 << true << 7;
    QTest::newRow("two signs") << "--1" << 0.0 << true << 0;
    QTest::newRow("point first") << "-.5" << -0.5 << true << 0;
    QTest::newRow("second point stops") << "1.5.3" << 1.5 << true << 2;
    QTest::newRow("lone point") << "." << 0.0 << true << 0;
    QTest::newRow("exponent without digits") << "1E" << 1.0 << true << 1;
    QTest::newRow("exponent sign without digits") << "1E+" << 1.0 << true << 1;
    QTest::newRow("signed exponent") << "25E-1" << 2.5 << true << 2;
    QTest::newRow("lower-case exponent") << "1e2" << 100.0 << true << 100;
    QTest::newRow("other exponent letter") << "1D3" << 1.0 << true << 1;
    QTest::newRow("huge exponent") << "1E400" << inf << false << 0;
    QTest::newRow("tiny exponent") << "1E-400" << 0.0 << true << 0;
    // This is 1E-324, less than half the smallest double above zero, so it rounds to 0.
    QTest::newRow("tiny decimal") << "0." + QString(323, u'0') + "1" << 0.0 << true << 0;
    QTest::newRow("tiny negative decimal") << "-0." + QString(400, u'0') + "5" << -0.0 << true << 0;
    QTest::newRow("long integer part") << "1" + QString(400, u'0') + ".5" << inf << false << 0;
    // The integer part alone is beyond any double, so the exponent must be applied before the
    // digits become one: 10^400 * 10^-399 = 10.
    QTest::newRow("long integer, big negative exponent") << "1" + QString(400, u'0') + "E-399" << 10.0 << true << 10;
    QTest::newRow("minus stops") << "5-3" << 5.0 << true << 5;
    QTest::newRow("comma stops") << "2,5" << 2.0 << true << 2;
}

void TestNumberReader::reads()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QFETCH(bool, fits);
    QFETCH(int, rounded);

    const double read = readNumber(text);
    QCOMPARE(read, value);
    const std::optional<qint16> result = roundToInt16(read);
    QCOMPARE(result.has_value(), fits);
    // Rows that do not fit carry a 0 as a filler; reading an empty optional would be undefined.
    if (fits)
        QCOMPARE(*result, rounded);
}

void TestNumberReader::roundsHalfToEven_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("rounded");
    QTest::newRow("0.5") << 0.5 << 0;
    QTest::newRow("1.5") << 1.5 << 2;
    QTest::newRow("-2.5") << -2.5 << -2;
    QTest::newRow("2.4999") << 2.4999 << 2;
    QTest::newRow("2.5001") << 2.5001 << 3;
    QTest::newRow("32766.5") << 32766.5 << 32766;
}

void TestNumberReader::roundsHalfToEven()
{
    QFETCH(double, value);
    QFETCH(int, rounded);
    // No row expects -1, so an empty result fails the comparison.
    QCOMPARE(roundToInt16(value).value_or(-1), rounded);
    QVERIFY(!roundToInt16(std::numeric_limits<double>::quiet_NaN()));
}

QTEST_APPLESS_MAIN(TestNumberReader)
#include "tst_numberreader.moc"
