#include "catalogo/consulta/offer.h"

std::optional<qint64> Measure::unitPriceCents(qint64 priceCents) const
{
    if (unit.isEmpty() || contentMilli <= 0 || contentMilli == 1000)
        return std::nullopt;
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
            contentMilli /= unit == u"cm" ? 100 : 1000;
            return QString::fromLatin1(large);
        }
    }
    return {};
}
