#include "catalogo/conexao/sqliteconnection.h"

#include "catalogo/conexao/sqliterow.h"

#include <sqlite3.h>

namespace {

constexpr int busyTimeoutMs = 2000;

} // namespace

SqliteConnection::SqliteConnection(QString path, const std::atomic<bool> *leaving)
    : m_path(std::move(path)),
      m_deadline(leaving)
{ }

SqliteConnection::~SqliteConnection()
{
    close();
}

bool SqliteConnection::failHere(Failure failure)
{
    return fail(failure, m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString());
}

bool SqliteConnection::open(int)
{
    close();
    // One thread uses the connection: no locking of SQLite's own. File names
    // go to SQLite in UTF-8 on every system.
    if (sqlite3_open_v2(m_path.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr)
        != SQLITE_OK) {
        failHere(Failure::Refused);
        close();
        return false;
    }
    sqlite3_busy_timeout(m_db, busyTimeoutMs);
    m_deadline.watch(m_db);
    // Each lookup reads a few pages of the code's index and of the table: a
    // 1 MB page cache keeps their upper levels (those of a million products
    // take a few hundred kilobytes), and the system's file cache the rest.
    // SQLite's usual 2 MB bought no speed, and took a megabyte more of a
    // program that serves all day.
    sqlite3_exec(m_db, "PRAGMA cache_size = -1024", nullptr, nullptr, nullptr);
    return succeed();
}

void SqliteConnection::close()
{
    for (sqlite3_stmt *statement : std::as_const(m_prepared))
        sqlite3_finalize(statement);
    m_prepared.clear();
    m_deadline.release();
    sqlite3_close(m_db);
    m_db = nullptr;
}

sqlite3_stmt *SqliteConnection::prepared(const QString &sql)
{
    if (sqlite3_stmt *known = m_prepared.value(sql))
        return known;
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
        return nullptr;
    m_prepared.insert(sql, statement);
    return statement;
}

bool SqliteConnection::run(const QString &sql, const QStringList &parameters, CatalogRows &rows, int deadlineMs)
{
    rows.clear();
    if (!m_db)
        return fail(Failure::Unreachable, QStringLiteral("não aberto"));
    m_deadline.start(deadlineMs);
    sqlite3_stmt *statement = prepared(sql);
    if (!statement)
        return failHere(m_deadline.expired() ? Failure::Deadline : Failure::Statement);
    for (int i = 0; i < parameters.size(); ++i) {
        const QByteArray text = parameters[i].toUtf8();
        sqlite3_bind_text(statement, i + 1, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW)
        rows << sqliteRow(statement);
    const bool done = step == SQLITE_DONE;
    if (!done)
        failHere(m_deadline.expired() ? Failure::Deadline : Failure::Statement);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return done ? succeed() : false;
}
