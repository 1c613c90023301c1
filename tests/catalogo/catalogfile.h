#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <utility>
#include <vector>

// A catalogue file for the tests, written with plain SQL as a store's own
// system would write it.

// Runs each statement on the file, creating it; empty, or the first error.
inline QString runSql(const QString &path, const QStringList &statements)
{
    const QString connection = QStringLiteral("sql-") + path;
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        if (!db.open())
            return db.lastError().text();
        QSqlQuery query(db);
        for (const QString &statement : statements) {
            if (error.isEmpty() && !query.exec(statement))
                error = query.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return error;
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
    const QString connection = QStringLiteral("writer-") + path;
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        if (!db.open())
            return db.lastError().text();
        QSqlQuery query(db);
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
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return error;
}
