/*
 * Turns codes, days and prices between their written forms and the ones used for lookups and on
 * the display.
 */
#include "catalogo/consulta/formato.h"

#include <QStringList>

QString normalizedCode(QStringView text)
{
    if (text.isEmpty())
        return {};
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return {};
    }
    qsizetype zeros = 0;
    // The last digit is never dropped, so "000" gives "0".
    while (zeros + 1 < text.size() && text[zeros] == u'0')
        ++zeros;
    if (text.size() - zeros > MaxCodeDigits)
        return {};
    return text.mid(zeros).toString();
}

QStringList codeSpellings(const QString &normalized)
{
    QStringList spellings;
    // "123" gives 12 spellings, 3 to 14 digits wide.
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
    // Goes from the right, so the dots put in do not move the places still to come: 1234567 gets
    // one at 4, then at 1.
    for (qsizetype at = units.size() - 3; at > 0; at -= 3)
        units.insert(at, u'.');
    return QStringLiteral("R$ %1,%2").arg(units).arg(cents % 100, 2, 10, QLatin1Char('0'));
}
