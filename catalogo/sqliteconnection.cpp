/*
 * Runs SQL on one read-only SQLite file and copies the whole result into the caller's rows. The
 * open method registers a named Qt connection, run prepares and reuses statements on it, and close
 * drops both. A run needs an open before it, and both report through succeed or fail.
 */
#include "sqliteconnection.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlRecord>

namespace {

constexpr int busyTimeoutMs = 2000;

} // namespace

SqliteConnection::SqliteConnection(QString path, const std::atomic<bool> *leaving)
    : m_path(std::move(path)),
      m_name(QStringLiteral("catalogo-%1").arg(reinterpret_cast<quintptr>(this))),
      m_deadline(leaving)
{
}

SqliteConnection::~SqliteConnection()
{
    close();
}

bool SqliteConnection::open(int)
{
    // A failed open leaves its name registered, so that connection is removed before the name is
    // used again.
    close();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setDatabaseName(m_path);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs));
    if (!db.open())
        return fail(Failure::Refused, db.lastError().text());
    m_deadline.watch(db);
    // Each lookup reads a few pages of the code's index: SQLite's usual 2 MB
    // page cache keeps the upper levels, and the system's file cache the rest.
    QSqlQuery(db).exec(QStringLiteral("PRAGMA cache_size = -2048"));
    m_open = true;
    return succeed();
}

void SqliteConnection::close()
{
    // Statements go first: Qt wants no query left on a connection being removed.
    m_prepared.clear();
    m_deadline.release();
    m_open = false;
    if (QSqlDatabase::contains(m_name)) {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
}

bool SqliteConnection::run(const QString &sql, const QStringList &parameters, CatalogRows &rows, int deadlineMs)
{
    rows.clear();
    auto prepared = m_prepared.find(sql);
    if (prepared == m_prepared.end()) {
        QSqlQuery query(QSqlDatabase::database(m_name, false));
        if (!query.prepare(sql))
            return fail(Failure::Statement, query.lastError().text());
        prepared = m_prepared.insert(sql, query);
    }
    QSqlQuery &query = *prepared;
    for (int i = 0; i < parameters.size(); ++i)
        query.bindValue(i, parameters[i]);
    // The deadline covers fetching too, since SQLite produces rows as next steps through them.
    m_deadline.start(deadlineMs);
    const bool ran = query.exec();
    const int columns = ran ? query.record().count() : 0;
    while (ran && query.next()) {
        QVariantList values;
        for (int column = 0; column < columns; ++column)
            values << query.value(column);
        rows << values;
    }
    // Copied before finish, which clears the query's error and resets the statement for its next
    // run.
    const QSqlError error = query.lastError();
    query.finish();
    // Asked first, because a statement stopped at its deadline also reports an error.
    if (m_deadline.expired())
        return fail(Failure::Deadline, error.text());
    if (!ran || error.isValid())
        return fail(Failure::Statement, error.text());
    return succeed();
}
