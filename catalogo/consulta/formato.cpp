/*
 * Converts codes, days and prices between written forms and those the program works with. Both
 * normalizedCode overloads rest on one template, which counts the zeros to drop or refuses the
 * text; codeSpellings goes the other way and puts zeros back.
 */
#include "catalogo/consulta/formato.h"

#include <QStringList>

namespace {

char16_t unitOf(QChar c)
{
    return c.unicode();
}

char16_t unitOf(char c)
{
    return static_cast<unsigned char>(c);
}

// How many zeros in front of the code's digits, or -1 when it is no code.
template <typename View>
qsizetype zerosInFront(View text)
{
    if (text.isEmpty())
        return -1;
    for (const auto c : text) {
        if (unitOf(c) < u'0' || unitOf(c) > u'9')
            return -1;
    }
    qsizetype zeros = 0;
    // Stops before the last digit, so "000" counts two zeros and becomes "0", not an empty code.
    while (zeros + 1 < text.size() && unitOf(text[zeros]) == u'0')
        ++zeros;
    return text.size() - zeros > MaxCodeDigits ? -1 : zeros;
}

} // namespace

QString normalizedCode(QStringView text)
{
    const qsizetype zeros = zerosInFront(text);
    return zeros < 0 ? QString() : text.sliced(zeros).toString();
}

QByteArrayView normalizedCode(QByteArrayView text)
{
    const qsizetype zeros = zerosInFront(text);
    // The result points into the caller's bytes and must not outlive them.
    return zeros < 0 ? QByteArrayView() : text.sliced(zeros);
}

QStringList codeSpellings(const QString &normalized)
{
    QStringList spellings;
    for (qsizetype width = normalized.size(); width <= MaxCodeDigits; ++width)
        spellings << normalized.rightJustified(width, u'0');
    return spellings;
}

QDate dayFromText(QStringView text)
{
    const QDate iso = QDate::fromString(text.toString(), Qt::ISODate);
    return iso.isValid() ? iso : QDate::fromString(text.toString(), QStringLiteral("dd/MM/yyyy"));
}

QString formattedPrice(qint64 cents)
{
    QString units = QString::number(cents / 100);
    // Working from the right keeps the remaining positions true: 1234567 gets a dot at 4, then at
    // 1, giving 1.234.567.
    for (qsizetype at = units.size() - 3; at > 0; at -= 3)
        units.insert(at, u'.');
    return QStringLiteral("R$ %1,%2").arg(units).arg(cents % 100, 2, 10, QLatin1Char('0'));
}
