#pragma once

#include "catalogconnection.h"
#include "sqlitedeadline.h"

#include <QHash>
#include <QSqlQuery>

#include <atomic>

// A SQLite file, read only, through Qt's driver: each statement prepared once
// and kept, and stopped by SQLite itself past its deadline.
class SqliteConnection final : public CatalogConnection
{
public:
    SqliteConnection(QString path, const std::atomic<bool> *leaving);
    ~SqliteConnection() override;
    SqliteConnection(const SqliteConnection &) = delete;
    SqliteConnection &operator=(const SqliteConnection &) = delete;

    bool open(int deadlineMs) override;
    void close() override;
    bool isOpen() const override { return m_open; }
    bool run(const QString &sql, const QStringList &parameters, CatalogRows &rows, int deadlineMs) override;

private:
    QString m_path;
    QString m_name; // Qt's name of the connection
    SqliteDeadline m_deadline;
    QHash<QString, QSqlQuery> m_prepared;
    bool m_open = false;
};
