/*
 * Chooses the writer that fits a target and finds the rows whose code came more than once. The
 * parsed target decides between SQLite and PostgreSQL, and a writer that has an error right after
 * construction is dropped, so the caller gets either a usable one or the reason. The repeat check
 * works on rows read back from the database, not on those passed to add.
 */
#include "catalogo/importacao/catalogwriter.h"

#include "catalogo/conexao/catalogsource.h"
#include "catalogo/importacao/postgrescatalogwriter.h"
#include "catalogo/importacao/sqlitecatalogwriter.h"

#include <QCoreApplication>

std::unique_ptr<CatalogWriter> CatalogWriter::to(const QString &target, const std::vector<TableColumn> &columns,
                                                 QString &error, const QString &store)
{
    const CatalogSource source = CatalogSource::parse(target);
    if (!source.error.isEmpty()) {
        error = source.error;
        return {};
    }
    if (!store.isEmpty() && source.kind == CatalogSource::Kind::SQLite) {
        error = QCoreApplication::translate("Importer", "os preços de uma loja vão para o catálogo da rede num "
                                                        "servidor (postgresql://...), não para um arquivo SQLite");
        return {};
    }
    std::unique_ptr<CatalogWriter> writer;
    if (source.kind == CatalogSource::Kind::SQLite)
        writer = std::make_unique<SqliteCatalogWriter>(target, columns);
    else
        writer = std::make_unique<PostgresCatalogWriter>(source, columns, store);
    error = writer->error();
    if (!error.isEmpty())
        writer.reset();
    return writer;
}

QString CatalogWriter::readBackColumns() const
{
    QSet<QString> has;
    for (const TableColumn &column : m_columns)
        has.insert(column.name);
    return catalogRowSelect(has);
}

std::vector<int> CatalogWriter::laterRepeats(const CatalogRows &rows, std::vector<RowProblem> &problems)
{
    std::vector<int> later;
    ProductRow first;
    int firstLine = 0;
    for (const QVariantList &row : rows) {
        const int line = row.value(0).toInt();
        // Value 0 is the line; the product's columns start at 1.
        const ProductRow product = productFromCatalogRow(row.mid(1));
        if (product.code != first.code) {
            first = product;
            firstLine = line;
            continue;
        }
        later.push_back(line);
        if (!sameProductData(first, product))
            problems.push_back(repeatedCode(product.code, line, firstLine));
    }
    m_rows -= later.size();
    return later;
}
