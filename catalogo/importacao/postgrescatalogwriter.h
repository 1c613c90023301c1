#pragma once

#include "catalogo/conexao/catalogsource.h"
#include "catalogo/conexao/pgconnection.h"
#include "catalogo/importacao/catalogwriter.h"

#include <QByteArray>

// A fresh table beside the live one, loaded with COPY in one transaction,
// each row with its line; the key is added once the codes that came again are
// gone, and the tables are swapped in another short transaction when
// committed (who may read the catalogue now may read the new one). Lookups
// wait at most for the swap, and see either catalogue.
class PostgresCatalogWriter final : public CatalogWriter
{
public:
    // With a `store`, writes that store's prices (storeprices.h) instead of
    // the products, keeping every other store's.
    PostgresCatalogWriter(const CatalogSource &server, std::vector<TableColumn> columns, const QString &store = {});
    ~PostgresCatalogWriter() override;

    bool write(const ProductRow &row, int line) override;
    bool finish(std::vector<RowProblem> &problems) override;
    bool commit() override;

private:
    bool run(const QString &statement);
    bool runAll(const QStringList &statements);
    bool failHere();
    bool removeRepeats(std::vector<RowProblem> &problems);
    bool keepOtherStores();
    QString holdersOf(const QString &table);

    PgConnection m_db;
    QString m_store;
    QString m_table;    // the live table
    QString m_staging;  // the new one, beside it
    QString m_key;      // its key's columns
    QByteArray m_chunk; // rows in COPY's text format, not sent yet
    bool m_loading = false;
    bool m_committed = false;
    bool m_toldOtherImport = false; // said once that another store's import goes first
};
