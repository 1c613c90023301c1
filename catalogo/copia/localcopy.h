#pragma once

#include "catalogo/conexao/catalogsource.h"

#include <QSet>
#include <QString>

#include <atomic>

// A store's SQLite copy of a chain's catalogue on a PostgreSQL server, for
// the lookups the server cannot answer. The server's catalogue has a version
// (its table's identity, new with each import) that costs one short query;
// the copy is made again only when its version is not the server's, in a new
// file swapped in as an import swaps it; its CopyStamp says which version it
// holds and how old it is.
class LocalCopy
{
public:
    // `leaving`, when given, is set by another thread to stop at once. A
    // `store`'s copy holds its own prices where it has them (storeprices.h),
    // in place of the chain's.
    LocalCopy(const QString &server, QString file, const std::atomic<bool> *leaving = nullptr, QString store = {});

    // Brings the copy up to the server's catalogue. Empty when it is current
    // now; otherwise why not (the copy is then as it was).
    QString refresh();

    // Why a copy could not be kept at `file`, with how to mend it: its folder
    // missing, closed to this user, or open to others; a link there; a file
    // there that is no copy this program made. Empty when it can.
    static QString folderProblem(const QString &file);

private:
    QString copyAll();
    bool columnsOf(const QString &table, QSet<QString> &columns);

    CatalogSource m_server;
    QString m_file;
    QString m_store;
    PgConnection m_db;
};
