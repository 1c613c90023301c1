/*
 * Builds the column lists by which a new catalogue's rows are written, and turns rows of an
 * existing table back into products. Each column carries its name, its SQL type and a function
 * from a ProductRow to the value to store, so a writer only walks the list. An OptionalColumns,
 * worked out from the rows at hand or from a table's column names, decides what is declared beyond
 * code, description and price. On the way back, both select lists follow the order of one array,
 * and productFromCatalogRow reads by position in that order.
 */
#include "catalogo/importacao/tablecolumns.h"

#include "catalogo/consulta/storeprices.h"

#include <QStringList>

#include <algorithm>

namespace {

// A text of the row's own, or NULL for an empty one.
ColumnValue nullIfEmpty(const QByteArray &text)
{
    return text.isEmpty() ? ColumnValue() : ColumnValue(QByteArrayView(text));
}

// The member pointer picks which day is stored, so both date columns share this function. The ISO
// text is made on the spot, hence held as a QByteArray: a view of it would outlive its bytes.
std::function<ColumnValue(const ProductRow &)> promotionDay(QDate Promotion::*which)
{
    return [which](const ProductRow &row) {
        return row.promotion ? ColumnValue((*row.promotion.*which).toString(Qt::ISODate).toLatin1()) : ColumnValue();
    };
}

// The order is a contract: productFromCatalogRow finds codigo at 0 and descricao_falada at 12. A
// name put in the middle shifts every index after it.
const char *const catalogRowColumns[] = {"codigo",
                                         "descricao",
                                         "preco_centavos",
                                         "descricao_reduzida",
                                         "preco_promocional_centavos",
                                         "promocao_inicio",
                                         "promocao_fim",
                                         "unidade",
                                         "conteudo_milesimos",
                                         "preco_quantidade_centavos",
                                         "quantidade_minima",
                                         "preco_cartao_centavos",
                                         "descricao_falada"};

} // namespace

// The results fill the struct by position, so they must stay in the order its fields are declared.
// With no rows at all, every flag is false.
OptionalColumns OptionalColumns::usedBy(const std::vector<ProductRow> &rows)
{
    const auto any = [&rows](auto has) { return std::any_of(rows.cbegin(), rows.cend(), has); };
    return {any([](const ProductRow &row) { return !row.shortDescription.isEmpty(); }),
            any([](const ProductRow &row) { return row.promotion.has_value(); }),
            any([](const ProductRow &row) { return !row.measure.unit.isEmpty(); }),
            any([](const ProductRow &row) { return row.quantityPrice.has_value(); }),
            any([](const ProductRow &row) { return row.cardPriceCents.has_value(); }),
            any([](const ProductRow &row) { return !row.spokenDescription.isEmpty(); })};
}

// A group counts only when all its columns are there: a table with promocao_inicio but no
// promocao_fim has no promotion here.
OptionalColumns OptionalColumns::of(const QSet<QString> &has)
{
    const auto all = [&has](std::initializer_list<const char *> names) {
        return std::all_of(names.begin(), names.end(),
                           [&has](const char *name) { return has.contains(QLatin1String(name)); });
    };
    return {all({"descricao_reduzida"}),
            all({"preco_promocional_centavos", "promocao_inicio", "promocao_fim"}),
            all({"unidade", "conteudo_milesimos"}),
            all({"preco_quantidade_centavos", "quantidade_minima"}),
            all({"preco_cartao_centavos"}),
            all({"descricao_falada"})};
}

std::vector<TableColumn> tableColumns(OptionalColumns optional)
{
    // These three come first whatever the options, and storePriceColumns relies on descricao being
    // second.
    std::vector<TableColumn> columns{
        {QStringLiteral("codigo"), QStringLiteral("TEXT NOT NULL"),
         [](const ProductRow &row) { return ColumnValue(QByteArrayView(row.code)); }},
        {QStringLiteral("descricao"), QStringLiteral("TEXT NOT NULL"),
         [](const ProductRow &row) { return ColumnValue(QByteArrayView(row.description)); }},
        {QStringLiteral("preco_centavos"), QStringLiteral("BIGINT NOT NULL CHECK (preco_centavos >= 0)"),
         [](const ProductRow &row) { return ColumnValue(row.priceCents); }}};
    if (optional.shortDescription)
        columns.push_back({QStringLiteral("descricao_reduzida"), QStringLiteral("TEXT"),
                           [](const ProductRow &row) { return nullIfEmpty(row.shortDescription); }});
    if (optional.promotion) {
        // A CHECK that comes out as NULL passes in SQL, so rows without a promotion fit in spite
        // of the lower bound.
        columns.push_back({QStringLiteral("preco_promocional_centavos"),
                           QStringLiteral("BIGINT CHECK (preco_promocional_centavos >= 0)"), [](const ProductRow &row) {
                               return row.promotion ? ColumnValue(row.promotion->priceCents) : ColumnValue();
                           }});
        columns.push_back(
            {QStringLiteral("promocao_inicio"), QStringLiteral("TEXT"), promotionDay(&Promotion::firstDay)});
        columns.push_back({QStringLiteral("promocao_fim"), QStringLiteral("TEXT"), promotionDay(&Promotion::lastDay)});
    }
    if (optional.measure) {
        columns.push_back({QStringLiteral("unidade"), QStringLiteral("TEXT"), [](const ProductRow &row) {
                               // The unit is kept as a QString, so its UTF-8 has to be made and
                               // owned by the value.
                               return row.measure.unit.isEmpty() ? ColumnValue()
                                                                 : ColumnValue(row.measure.unit.toUtf8());
                           }});
        columns.push_back({QStringLiteral("conteudo_milesimos"), QStringLiteral("BIGINT"), [](const ProductRow &row) {
                               // The unit decides for both columns: without one the content is
                               // NULL too, whatever number the row holds.
                               return row.measure.unit.isEmpty() ? ColumnValue()
                                                                 : ColumnValue(row.measure.contentMilli);
                           }});
    }
    if (optional.quantity) {
        columns.push_back({QStringLiteral("preco_quantidade_centavos"),
                           QStringLiteral("BIGINT CHECK (preco_quantidade_centavos >= 0)"), [](const ProductRow &row) {
                               return row.quantityPrice ? ColumnValue(row.quantityPrice->priceCents) : ColumnValue();
                           }});
        // The table itself refuses a minimum of 1 or less, so such a row fails when it is
        // inserted.
        columns.push_back({QStringLiteral("quantidade_minima"), QStringLiteral("BIGINT CHECK (quantidade_minima >= 2)"),
                           [](const ProductRow &row) {
                               return row.quantityPrice ? ColumnValue(row.quantityPrice->minimum) : ColumnValue();
                           }});
    }
    if (optional.card)
        columns.push_back({QStringLiteral("preco_cartao_centavos"),
                           QStringLiteral("BIGINT CHECK (preco_cartao_centavos >= 0)"), [](const ProductRow &row) {
                               return row.cardPriceCents ? ColumnValue(*row.cardPriceCents) : ColumnValue();
                           }});
    if (optional.spokenDescription)
        columns.push_back({QStringLiteral("descricao_falada"), QStringLiteral("TEXT"),
                           [](const ProductRow &row) { return nullIfEmpty(row.spokenDescription); }});
    return columns;
}

std::vector<TableColumn> storePriceColumns(const QString &store)
{
    // Only the second flag, promotion, is set: six columns, then five without the description,
    // then six again with loja in front.
    std::vector<TableColumn> columns = tableColumns({false, true, false, false, false, false});
    // This has to come before loja is inserted, as position 1 would then be codigo.
    columns.erase(columns.begin() + 1); // the description stays the chain's
    // The function owns the store's UTF-8 and returns a view of it, so this value lasts as long as
    // the function, not the row.
    columns.insert(columns.begin(),
                   {QStringLiteral("loja"), QStringLiteral("TEXT NOT NULL"),
                    [store = store.toUtf8()](const ProductRow &) { return ColumnValue(QByteArrayView(store)); }});
    return columns;
}

ProductRow productFromCatalogRow(const QVariantList &row)
{
    ProductRow product;
    // A NULL text reads as an empty one, which nullIfEmpty turns into NULL again when an optional
    // description is written.
    product.code = row.value(0).toString().toUtf8();
    product.description = row.value(1).toString().toUtf8();
    product.priceCents = row.value(2).toLongLong();
    product.shortDescription = row.value(3).toString().toUtf8();
    // The price alone tells whether there is a promotion; a NULL day beside it becomes an invalid
    // QDate.
    if (!row.value(4).isNull())
        product.promotion = Promotion{row.value(4).toLongLong(), row.value(5).toDate(), row.value(6).toDate()};
    if (!row.value(7).isNull())
        product.measure = {row.value(7).toString(), row.value(8).toLongLong()};
    // Both halves are needed, since a price without its minimum, or the reverse, says nothing
    // usable.
    if (!row.value(9).isNull() && !row.value(10).isNull())
        product.quantityPrice = QuantityPrice{row.value(9).toLongLong(), row.value(10).toLongLong()};
    if (!row.value(11).isNull())
        product.cardPriceCents = row.value(11).toLongLong();
    product.spokenDescription = row.value(12).toString().toUtf8();
    return product;
}

QString catalogRowSelect(const QSet<QString> &has)
{
    QStringList list;
    // A missing column still takes its place: a table with just the three basic columns gives
    // their names followed by ten NULLs.
    for (const char *column : catalogRowColumns)
        list << (has.contains(QString::fromLatin1(column)) ? QString::fromLatin1(column) : QStringLiteral("NULL"));
    return list.join(QStringLiteral(", "));
}

QString storeRowSelect(const QSet<QString> &has, bool joined)
{
    QStringList list;
    // Walking the same array keeps the positions productFromCatalogRow expects, while
    // StorePrices::column settles the expression for each name.
    for (const char *column : catalogRowColumns)
        list << StorePrices::column(QString::fromLatin1(column), has, joined);
    return list.join(QStringLiteral(", "));
}
