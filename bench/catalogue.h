#pragma once

#include "stores.h"

#include <QString>

// The catalogue on a generated export of a million products: import time
// against sqlite3's own .import of the same file, and lookup latency.
struct CatalogueFigures
{
    qint64 products = 0;
    double importSeconds = 0;
    double sqliteImportSeconds = 0; // the floor: sqlite3 .import of the same CSV
    double lookupP50Us = 0;
    double lookupP99Us = 0;
    double rawLookupP50Us = 0; // the floor: a prepared sqlite3 lookup of one spelling, through SQLite's C API
    double rawLookupP99Us = 0;
    QString catalogPath; // the imported catalogue, for the window runs
    QString csvPath;     // the export it came from
    QString error;
};

CatalogueFigures measureCatalogue(const QString &folder, const QString &importer);

// The same export on a throwaway PostgreSQL cluster: import time against
// psql's \copy into a bare table and its unique index, lookups over the Unix
// socket (beside the same query straight through libpq) and over TCP; a
// chain's stores through the cluster's PgBouncer and straight to the server.
struct PostgresFigures
{
    double importSeconds = 0;
    double copySeconds = 0; // the floor: psql \copy of the same CSV, then CREATE UNIQUE INDEX
    double socketP50Us = 0, socketP99Us = 0;
    double rawP50Us = 0, rawP99Us = 0; // the floor: the lookup's query through libpq's PQexecParams
    double tcpP50Us = 0, tcpP99Us = 0;
    int stores = 0;
    StoresFigures pooled, direct;
    QString error;
};

PostgresFigures measurePostgres(const CatalogueFigures &sqlite, const QString &importer, const QString &cluster);
