#pragma once

#include "catalogo/conexao/catalogconnection.h"
#include "catalogo/conexao/pgconnection.h"

#include <QString>

#include <atomic>
#include <memory>

// Where the catalogue is: a SQLite file (any path), or a PostgreSQL database
// named by a URL:
//   postgresql://[user@]host[:port]/dbname[?sslmode=...]
//   postgresql:///dbname?host=/run/postgresql[&port=...][&user=...]   (a Unix socket's folder)
// The query may also give sslrootcert, sslcert, sslkey and sslcrl; anything
// else is refused by name. Each field goes to libpq as its own value, never
// pasted into a connection string. A URL never carries a password (in its
// user part or anywhere else): libpq's password file (~/.pgpass or
// PGPASSFILE) or PGPASSWORD supplies it.
struct CatalogSource
{
    enum class Kind { SQLite, PostgreSQL };

    Kind kind = Kind::SQLite;
    QString shown; // for messages: the path, or the URL (never with a password)
    QString path;  // SQLite
    QString host;  // PostgreSQL: a host name, or a socket folder
    QString database;
    PgParams params; // PostgreSQL: what libpq connects with
    QString error;   // why the text names no usable source

    static CatalogSource parse(const QString &text);

    // A connection to it, not opened yet, for the calling thread. `leaving`,
    // when given, is set by another thread to stop what runs at once.
    std::unique_ptr<CatalogConnection> connection(const std::atomic<bool> *leaving = nullptr) const;
};
