#pragma once

#include <QDate>
#include <QString>

#include <optional>

// What a product's optional columns add to its price: a promotion on some
// days, and the content it is sold by, for the price per unit of measure.
//   preco_promocional_centavos, promocao_inicio, promocao_fim ('2026-12-01')
//   unidade ('kg', 'l', 'm' or 'un'), conteudo_milesimos (0,5 kg: 500)
struct Promotion
{
    qint64 priceCents = 0;
    QDate firstDay, lastDay;

    // Never on when a day is missing: an offer with no first day is no offer
    // from the beginning of time.
    bool on(QDate day) const { return firstDay.isValid() && lastDay.isValid() && firstDay <= day && day <= lastDay; }
    // Whether it is what the customer pays on `day` instead of the usual
    // price: on that day, and lower (where two prices disagree, the customer
    // pays the lowest).
    bool paidOn(QDate day, qint64 usualCents) const { return on(day) && priceCents < usualCents; }
};

// A promotion's day as store systems write it: 2026-12-01, 01/12/2026,
// 1/12/2026 or 01/12/26 (a year of two digits is of this century). Invalid
// when it is none of these.
QDate promotionDay(QStringView text);

// A price on a condition, never the price everyone pays: from some units up
// (the "atacarejo" price: from 6 units on, R$ 4,49 each), or with the store's
// card. Shown only below the price paid.
//   preco_quantidade_centavos, quantidade_minima; preco_cartao_centavos
struct QuantityPrice
{
    qint64 priceCents = 0;
    qint64 minimum = 0; // units, 2 or more
};

struct Measure
{
    QString unit;            // kg, l, m or un
    qint64 contentMilli = 0; // in thousandths of the unit

    // The price of one unit, to the nearest centavo; none when the product
    // holds one unit exactly (its price says it all) or nothing.
    std::optional<qint64> unitPriceCents(qint64 priceCents) const;
};

// Whether the catalogue's unit is one of the units of sale: kg, l, m, un.
bool isUnitOfSale(const QString &unit);

// The units of sale: "kg", "l", "m", "un"; the smaller ones a store may write
// ("g", "ml", "cm") as these, their content converted. Empty when unknown.
// `contentMilli` is in thousandths of the unit written, and comes back in
// thousandths of the unit returned.
QString unitOfSale(const QString &written, qint64 &contentMilli);
