#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <utility>
#include <vector>

// A catalogue file for the tests, written with plain SQL as a store's own
// system would write it.

// Runs `work` on a connection of its own to the file, creating it; empty, or
// the first error.
inline QString withCatalogFile(const QString &path, const std::function<QString(QSqlDatabase &)> &work)
{
    const QString connection = QStringLiteral("writer-") + path;
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        error = db.open() ? work(db) : db.lastError().text();
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return error;
}

// Runs each statement on the file; empty, or the first error.
inline QString runSql(const QString &path, const QStringList &statements)
{
    return withCatalogFile(path, [&](QSqlDatabase &db) {
        QSqlQuery query(db);
        for (const QString &statement : statements) {
            if (!query.exec(statement))
                return query.lastError().text();
        }
        return QString();
    });
}

// A "catalogue" whose every lookup would run forever: a view over an endless
// recursion.
inline QString writeNeverEndingCatalog(const QString &path)
{
    return runSql(path, {QStringLiteral("CREATE VIEW produtos (codigo, descricao, preco_centavos) AS "
                                        "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) "
                                        "SELECT CAST(n AS TEXT), 'x', n FROM r")});
}

struct CatalogRow
{
    QString code;
    QString description;
    qint64 priceCents;
};

inline QString writeCatalogFile(const QString &path, const std::vector<CatalogRow> &rows,
                                const QString &schema = QStringLiteral(
                                    "CREATE TABLE produtos (codigo TEXT PRIMARY KEY, descricao TEXT NOT NULL, "
                                    "preco_centavos INTEGER NOT NULL CHECK (preco_centavos >= 0))"))
{
    return withCatalogFile(path, [&](QSqlDatabase &db) {
        QSqlQuery query(db);
        QString error;
        if (!query.exec(schema))
            error = query.lastError().text();
        db.transaction();
        query.prepare(QStringLiteral("INSERT INTO produtos VALUES (?, ?, ?)"));
        for (const CatalogRow &row : rows) {
            query.addBindValue(row.code);
            query.addBindValue(row.description);
            query.addBindValue(row.priceCents);
            if (!query.exec())
                error = query.lastError().text();
        }
        db.commit();
        return error;
    });
}

// Another program writing the catalogue: while it holds the file locked, every
// reader waits.
class CatalogWriterLock
{
public:
    explicit CatalogWriterLock(const QString &path) : m_connection(QStringLiteral("locker-") + path)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        db.setDatabaseName(path);
        if (!db.open() || !QSqlQuery(db).exec(QStringLiteral("BEGIN EXCLUSIVE")))
            qFatal("cannot lock %s", qPrintable(path));
    }
    ~CatalogWriterLock() { release(); }
    CatalogWriterLock(const CatalogWriterLock &) = delete;
    CatalogWriterLock &operator=(const CatalogWriterLock &) = delete;

    void release()
    {
        if (!QSqlDatabase::contains(m_connection))
            return;
        {
            QSqlDatabase db = QSqlDatabase::database(m_connection, false);
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            db.close();
        }
        QSqlDatabase::removeDatabase(m_connection);
    }

private:
    QString m_connection;
};
