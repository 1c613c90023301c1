#pragma once

#include "catalogo/conexao/catalogconnection.h"
#include "catalogo/conexao/sqlitedeadline.h"

#include <QHash>

#include <atomic>

struct sqlite3;
struct sqlite3_stmt;

// A SQLite file, read only, through SQLite's own interface: each statement
// prepared once and kept, and stopped by SQLite itself past its deadline.
class SqliteConnection final : public CatalogConnection
{
public:
    SqliteConnection(QString path, const std::atomic<bool> *leaving);
    ~SqliteConnection() override;
    SqliteConnection(const SqliteConnection &) = delete;
    SqliteConnection &operator=(const SqliteConnection &) = delete;

    bool open(int deadlineMs) override;
    void close() override;
    bool isOpen() const override { return m_db != nullptr; }
    bool run(const QString &sql, const QStringList &parameters, CatalogRows &rows, int deadlineMs) override;

private:
    sqlite3_stmt *prepared(const QString &sql);
    bool failHere(Failure failure);

    QString m_path;
    SqliteDeadline m_deadline;
    sqlite3 *m_db = nullptr;
    QHash<QString, sqlite3_stmt *> m_prepared;
};
