/*
 * Reads promotion days and units of sale as stores write them, and works out the price per unit
 * from whole numbers alone.
 */
#include "catalogo/consulta/offer.h"

#include <QRegularExpression>

QDate promotionDay(QStringView text)
{
    if (const QDate iso = QDate::fromString(text.toString(), Qt::ISODate); iso.isValid())
        return iso;
    static const QRegularExpression brazilian(QStringLiteral("^([0-9]{1,2})/([0-9]{1,2})/([0-9]{2}|[0-9]{4})$"));
    const QRegularExpressionMatch match = brazilian.match(text);
    if (!match.hasMatch())
        return {};
    const int year = match.captured(3).toInt();
    // A day the calendar lacks, such as 31/02/2026, comes out invalid.
    return QDate(match.captured(3).size() == 2 ? 2000 + year : year, match.captured(2).toInt(),
                 match.captured(1).toInt());
}

std::optional<qint64> Measure::unitPriceCents(qint64 priceCents) const
{
    if (unit.isEmpty() || contentMilli <= 0 || contentMilli == 1000)
        return std::nullopt;
    // Half the divisor is added to round: 500 centavos for 750 thousandths give 667, where plain
    // division gives 666.
    return (priceCents * 1000 + contentMilli / 2) / contentMilli;
}

bool isUnitOfSale(const QString &unit)
{
    for (const char *same : {"kg", "l", "m", "un"}) {
        if (unit == QLatin1String(same))
            return true;
    }
    return false;
}

QString unitOfSale(const QString &written, qint64 &contentMilli)
{
    const QString unit = written.trimmed().toLower();
    if (isUnitOfSale(unit))
        return unit;
    const std::pair<const char *, const char *> smaller[] = {{"g", "kg"}, {"ml", "l"}, {"cm", "m"}};
    for (const auto &[small, large] : smaller) {
        if (unit == QLatin1String(small)) {
            // 50 cm come in as 50000 thousandths and leave as 500 of a metre; what the division
            // leaves over is dropped.
            contentMilli /= unit == u"cm" ? 100 : 1000;
            return QString::fromLatin1(large);
        }
    }
    return {};
}
