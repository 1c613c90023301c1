#pragma once

#include <QString>

class QSqlDatabase;

// Where the catalogue is: a SQLite file (any path), or a PostgreSQL database
// named by a URL:
//   postgresql://[user@]host[:port]/dbname[?sslmode=...]
//   postgresql:///dbname?host=/run/postgresql[&port=...][&user=...]   (a Unix socket's folder)
// A URL never carries the password: libpq's password file (~/.pgpass or
// PGPASSFILE) or PGPASSWORD supplies it.
struct CatalogSource
{
    enum class Kind { SQLite, PostgreSQL };

    Kind kind = Kind::SQLite;
    QString shown;     // for messages: the path, or the URL (never with a password)
    QString path;      // SQLite
    QString host;      // PostgreSQL: a host name, or a socket folder
    int port = -1;
    QString database;
    QString user;
    QString sslMode;
    QString error;     // why the text names no usable source

    static CatalogSource parse(const QString &text);

    enum class Access { ReadOnly, ReadWrite };

    // A connection to it under `connectionName`, set up but not opened; for
    // PostgreSQL with a connect timeout and, for reading, a statement timeout,
    // so that no lookup waits much past them.
    QSqlDatabase addDatabase(const QString &connectionName, Access access = Access::ReadOnly) const;
};
