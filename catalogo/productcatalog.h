#pragma once

#include "catalogsource.h"
#include "lookup.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QString>

#include <sys/types.h>

// The product catalogue, read-only: a SQLite file or a PostgreSQL database
// (see CatalogSource) whose table
//   produtos(codigo TEXT PRIMARY KEY, descricao TEXT NOT NULL,
//            preco_centavos INTEGER NOT NULL CHECK (preco_centavos >= 0))
// holds one row a product. One object is one connection, for the thread that
// made it. A file replaced since the last lookup (by the importer, say) is
// opened again, so every lookup reads the catalogue as it is now. A server
// whose connection failed is connected to again at most once a second.
class ProductCatalog
{
public:
    static constexpr int ReconnectIntervalMs = 1000;

    explicit ProductCatalog(const QString &source);
    ~ProductCatalog();
    ProductCatalog(const ProductCatalog &) = delete;
    ProductCatalog &operator=(const ProductCatalog &) = delete;

    // Opens the catalogue and checks its table. Empty when it is usable;
    // otherwise what is wrong, naming the file, for a person to read.
    QString open();

    // Looks a typed code up; codes compare as numbers.
    Lookup find(const QString &typedCode);

private:
    struct Identity
    {
        dev_t device = 0;
        ino_t inode = 0;
        qint64 modifiedNs = 0;
        bool operator==(const Identity &) const = default;
    };
    static std::optional<Identity> identityOf(const QString &path);
    QString ready();
    QString openFile();
    QString openServer();
    QString checkTable();
    void close();

    CatalogSource m_source;
    QElapsedTimer m_lastServerAttempt;
    QString m_connection;
    Identity m_openedIdentity;
    QSqlQuery m_query;
    bool m_open = false;
};
