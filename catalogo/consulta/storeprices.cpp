/*
 * Builds the pieces of SQL that lay a store's own price and promotion over the chain's. from() and
 * column() must get the same `joined` within a statement, because column() then names the alias l,
 * which only the joined FROM defines.
 */
#include "catalogo/consulta/storeprices.h"

#include <QRegularExpression>

namespace StorePrices {

const QStringList &columns()
{
    static const QStringList names{QStringLiteral("loja"),
                                   QStringLiteral("codigo"),
                                   QStringLiteral("preco_centavos"),
                                   QStringLiteral("preco_promocional_centavos"),
                                   QStringLiteral("promocao_inicio"),
                                   QStringLiteral("promocao_fim")};
    return names;
}

QStringList missingColumns(const QSet<QString> &has)
{
    QStringList missing;
    for (const QString &name : columns()) {
        if (!has.contains(name))
            missing << name;
    }
    return missing;
}

QString from(bool joined)
{
    // LEFT JOIN keeps the products the store has no row for, with NULL in l's columns.
    return joined ? QStringLiteral("produtos p LEFT JOIN %1 l ON l.loja = ? AND l.codigo = p.codigo").arg(table)
                  : QStringLiteral("produtos p");
}

QString column(const QString &name, const QSet<QString> &chainHas, bool joined)
{
    const QString chain = chainHas.contains(name) ? QStringLiteral("p.") + name : QStringLiteral("NULL");
    const bool storeHasIt = columns().contains(name) && name != u"loja" && name != u"codigo";
    if (!joined || !storeHasIt)
        return chain;
    if (name == u"preco_centavos")
        return QStringLiteral("COALESCE(l.preco_centavos, p.preco_centavos)");
    // This tests for the store's row, not its value: a row with a NULL promotion hides the chain's
    // promotion, whereas a NULL price falls back to the chain's.
    return QStringLiteral("CASE WHEN l.codigo IS NULL THEN %1 ELSE l.%2 END").arg(chain, name);
}

bool isStoreCode(const QString &code)
{
    static const QRegularExpression form(QStringLiteral("^[A-Za-z0-9_-]{1,20}$"));
    return form.match(code).hasMatch();
}

} // namespace StorePrices
