#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// A store's own prices: the optional table
//   precos_loja(loja TEXT, codigo TEXT, preco_centavos BIGINT,
//               preco_promocional_centavos BIGINT, promocao_inicio TEXT, promocao_fim TEXT,
//               PRIMARY KEY (loja, codigo))
// beside the chain's produtos. A store's row for a code replaces, for that
// store only, the chain's price and promotion of the code; its description
// and measure stay the chain's. Statements read produtos as p and the
// store's row as l, joined in the same query: a lookup stays one round trip.
namespace StorePrices {

inline const QString table = QStringLiteral("precos_loja");

// The columns the table must have to be read.
const QStringList &columns();

// Of the columns the table must have, those not in `has`.
QStringList missingColumns(const QSet<QString> &has);

// The FROM clause: produtos as p and, when `joined`, the store's rows as l
// (its one parameter, placed before any in WHERE, is the store's code).
QString from(bool joined);

// How a statement reads one of produtos' columns as the store sees it: the
// store's price and promotion where it has a row, the chain's otherwise.
// A column produtos lacks (not in `chainHas`) reads as NULL, or as the store's.
QString column(const QString &name, const QSet<QString> &chainHas, bool joined);

// Whether `code` can name a store: 1 to 20 letters, digits, - or _.
bool isStoreCode(const QString &code);

} // namespace StorePrices
