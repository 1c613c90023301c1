/*
 * Reads the number a text begins with, ignoring blanks anywhere and whatever follows it, and gives
 * 0 when there is none. readNumber removes the blanks and picks hexadecimal or decimal by the &H
 * prefix, which readPortNumber adds itself. The decimal path copies only accepted characters into
 * a plain string, so readCNumber never sees trailing text.
 */
#include "numberreader.h"

#include "base/cnumber.h"

#include <QString>

#include <cmath>
#include <limits>
#include <string>

namespace {

QString withoutBlanks(QStringView text)
{
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        // "1 2 3" becomes 123. Other white space, such as a carriage return, is kept and ends the
        // number.
        if (c != u' ' && c != u'\t' && c != u'\n')
            kept.append(c);
    }
    return kept;
}

int hexDigitValue(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    return -1;
}

double readHexadecimal(QStringView digits)
{
    double value = 0;
    qsizetype count = 0;
    for (; count < digits.size() && hexDigitValue(digits[count]) >= 0; ++count)
        value = value * 16 + hexDigitValue(digits[count]);
    // The count of digits chooses the width, leading zeros included: FFFF is 65535 - 65536 = -1,
    // while 0FFFF has five digits and stays 65535. Beyond eight digits the value stays positive.
    if (count <= 4 && value >= 0x8000)
        return value - 0x10000;
    if (count > 4 && count <= 8 && value >= 0x80000000)
        return value - 4294967296.0;
    return value;
}

bool isDigit(QStringView text, qsizetype at)
{
    return at < text.size() && text[at] >= u'0' && text[at] <= u'9';
}

// Appends the run of digits at `at` to `out` and returns how many there were.
qsizetype takeDigits(QStringView text, qsizetype &at, std::string &out)
{
    const qsizetype start = at;
    for (; isDigit(text, at); ++at)
        out.push_back(static_cast<char>(text[at].unicode()));
    return at - start;
}

double readDecimal(QStringView text)
{
    std::string number;
    qsizetype at = 0;
    if (at < text.size() && (text[at] == u'+' || text[at] == u'-')) {
        if (text[at] == u'-')
            number.push_back('-');
        ++at;
    }
    qsizetype mantissaDigits = takeDigits(text, at, number);
    if (at < text.size() && text[at] == u'.') {
        number.push_back('.');
        ++at;
        mantissaDigits += takeDigits(text, at, number);
    }
    if (mantissaDigits == 0)
        return 0;

    if (at < text.size() && (text[at] == u'E' || text[at] == u'e')) {
        // The exponent is gathered apart and joined only if it has digits: "12e+" reads as 12, and
        // "-.5e2x" as -50.
        qsizetype exponentAt = at + 1;
        std::string exponent = "e";
        if (exponentAt < text.size() && (text[exponentAt] == u'+' || text[exponentAt] == u'-')) {
            exponent.push_back(static_cast<char>(text[exponentAt].unicode()));
            ++exponentAt;
        }
        if (takeDigits(text, exponentAt, exponent) > 0)
            number += exponent;
    }

    // Too large a number reads as infinity, too small a one as zero.
    return readCNumber(number.c_str());
}

} // namespace

double readNumber(QStringView text)
{
    const QString kept = withoutBlanks(text);
    if (kept.startsWith(QLatin1String("&H"), Qt::CaseInsensitive))
        return readHexadecimal(QStringView(kept).mid(2));
    return readDecimal(kept);
}

double readPortNumber(QStringView text)
{
    // "378" reads as 888; four digits from 8000 up come out negative, as in readHexadecimal.
    return readNumber(QStringLiteral("&H") + text.toString());
}

std::optional<qint16> roundToInt16(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    // Rounding comes before the range test: 2.5 gives 2, 32767.5 becomes 32768 and is refused, and
    // -32768.5 becomes -32768 and is accepted. The test must precede the cast, which is undefined
    // outside the range.
    const double rounded = std::nearbyint(value); // the default rounding mode ties to even
    if (rounded < std::numeric_limits<qint16>::min() || rounded > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return static_cast<qint16>(rounded);
}
