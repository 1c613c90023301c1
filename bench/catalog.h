#pragma once

#include "bench/stores.h"

#include <QString>

#include <vector>

// One program run: its time, its CPU time (user and system) and its peak
// resident memory; negative seconds when it failed.
struct ProgramRun
{
    double seconds = -1;
    double cpuSeconds = 0;
    double peakMb = 0;
};

// An import of a generated export of `products`, beside sqlite3's .import of
// the same file into a bare table and CREATE UNIQUE INDEX on its codes.
struct ImportSize
{
    qint64 products = 0;
    ProgramRun import;
    ProgramRun floor;
};

enum class ExportShape { Plain, InchMark, CrOnly };

// The million-product export in another shape, imported in turns with the
// plain one.
struct ShapedImport
{
    ExportShape shape = ExportShape::Plain;
    ProgramRun import;
    ProgramRun plain;
};

// The catalogue on generated exports of 100,000, a million and five million
// products: imports against the C floor's; lookups in the million.
struct CatalogFigures
{
    qint64 products = 0; // of the catalogue the lookups use
    std::vector<ImportSize> imports;
    ImportSize oneProduct; // what each side's peak memory is before any import
    std::vector<ShapedImport> shapes;
    double lookupP50Us = 0;
    double lookupP99Us = 0;
    double rawLookupP50Us = 0; // the floor: a prepared sqlite3 lookup of one spelling, through SQLite's C API
    double rawLookupP99Us = 0;
    double absentP50Us = 0; // the same, every code one the catalogue has not
    double absentP99Us = 0;
    double rawAbsentP50Us = 0;
    double rawAbsentP99Us = 0;
    double labelP50Us = 0; // scale labels of the catalogue's scale items
    double labelP99Us = 0;
    double rawLabelP50Us = 0; // the floor: the label's probe, then its item's
    double rawLabelP99Us = 0;
    // The till's export of the same million codes compared with the catalogue
    // (lumicador-catalogo comparar), beside one scan into a hash and a join.
    ProgramRun comparison, comparisonFloor;
    QString catalogPath; // the imported catalogue, for the window runs
    QString csvPath;     // the export it came from
    QString error;
};

CatalogFigures measureCatalog(const QString &folder, const QString &importer);

// An import into PostgreSQL beside psql's \copy of the same export into a
// bare table and its unique index; each run's CPU time is the program's and
// the server's together.
struct PostgresImport
{
    qint64 products = 0;
    ProgramRun import;
    ProgramRun floor;
};

// The same export on a throwaway PostgreSQL cluster: imports of a million and
// five million products against psql's \copy, lookups over the Unix
// socket (beside the same query straight through libpq) and over TCP; a
// chain's stores through the cluster's PgBouncer and straight to the server.
struct PostgresFigures
{
    std::vector<PostgresImport> imports;
    double socketP50Us = 0, socketP99Us = 0;
    double rawP50Us = 0, rawP99Us = 0;       // the floor: the lookup's query through libpq's PQexecParams
    double absentP50Us = 0, absentP99Us = 0; // over the socket, of codes the catalogue has not
    double rawAbsentP50Us = 0, rawAbsentP99Us = 0;
    double tcpP50Us = 0, tcpP99Us = 0;
    double storeP50Us = 0, storeP99Us = 0;       // a store's, with prices of its own, over the socket
    double rawStoreP50Us = 0, rawStoreP99Us = 0; // the floor: its query through libpq
    int stores = 0;
    StoresFigures pooled, direct;
    int manyStores = 0; // the same through the pooler alone, a thousand, then an outage
    StoresFigures manyPooled;
    StoresFigures manyFloor; // libpq's own client doing the same, without the outage
    // The stores through the pooler for 20 s, without reports and with one
    // from each store every 15 s.
    StoresFigures quietStores, reportingStores;
    // The head office's report of reportRows rows (lumicador-catalogo
    // relatorio --rede), beside psql reading the table once.
    qint64 reportRows = 0;
    ProgramRun chainReport, chainReportFloor;
    QString error;
};

PostgresFigures measurePostgres(const CatalogFigures &sqlite, const QString &importer, const QString &cluster);
