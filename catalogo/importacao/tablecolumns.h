#pragma once

#include "catalogo/importacao/importer.h"

#include <QSet>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <variant>
#include <vector>

// The columns of a new catalogue table: the three every catalogue has, and
// the optional ones (short descriptions, promotions, measures, prices by
// quantity and with the store's card, spoken descriptions) its rows use.
// A value of a new catalogue's row: none (NULL), a number, or a text in
// UTF-8, either the row's own (a view, valid while the row is) or made for it.
using ColumnValue = std::variant<std::monostate, qint64, QByteArrayView, QByteArray>;

// The text of a value that is one.
inline std::optional<QByteArrayView> textIn(const ColumnValue &value)
{
    if (const auto *view = std::get_if<QByteArrayView>(&value))
        return *view;
    if (const auto *text = std::get_if<QByteArray>(&value))
        return QByteArrayView(*text);
    return std::nullopt;
}

struct TableColumn
{
    QString name;
    QString type; // as declared, with its checks
    std::function<ColumnValue(const ProductRow &)> value;
};

struct OptionalColumns
{
    bool shortDescription = false;
    bool promotion = false;
    bool measure = false;
    bool quantity = false; // a price from some units up
    bool card = false;     // the store card's price
    bool spokenDescription = false;

    // Those the rows use.
    static OptionalColumns usedBy(const std::vector<ProductRow> &rows);
    // Those a catalogue table with these columns has.
    static OptionalColumns of(const QSet<QString> &has);
};

std::vector<TableColumn> tableColumns(OptionalColumns optional);
// The columns of a store's prices (see StorePrices), each row the store's.
std::vector<TableColumn> storePriceColumns(const QString &store);

// A catalogue table's row read back as the importer keeps it: the columns
// of catalogRowSelect, in its order.
ProductRow productFromCatalogRow(const QVariantList &row);

// The select list for productFromCatalogRow, given the columns the table
// has (what it lacks reads as NULL).
QString catalogRowSelect(const QSet<QString> &has);
// The same of produtos as p as a store sees it, with its own prices where
// `joined` (see StorePrices).
QString storeRowSelect(const QSet<QString> &has, bool joined);
