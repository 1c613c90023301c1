#pragma once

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
    QString catalogPath; // the imported catalogue, for the window runs
    QString error;
};

CatalogueFigures measureCatalogue(const QString &folder, const QString &importer);
