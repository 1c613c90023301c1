/*
 * Bounds statements through SQLite's progress handler: watch installs it, start opens the time
 * window, and SQLite calls progress inside a running statement to learn whether to abort.
 */
#include "catalogo/conexao/sqlitedeadline.h"

#include <sqlite3.h>

namespace {

// Virtual machine steps between two looks at the clock: a few microseconds.
constexpr int stepsBetweenChecks = 1000;

} // namespace

SqliteDeadline::~SqliteDeadline()
{
    release();
}

void SqliteDeadline::watch(sqlite3 *db)
{
    release();
    m_handle = db;
    if (m_handle)
        sqlite3_progress_handler(m_handle, stepsBetweenChecks, &SqliteDeadline::progress, this);
}

void SqliteDeadline::release()
{
    // The connection must still be open here, even when the destructor calls.
    if (m_handle)
        sqlite3_progress_handler(m_handle, 0, nullptr, nullptr);
    m_handle = nullptr;
}

void SqliteDeadline::start(int ms)
{
    m_clock.start();
    m_limitMs = ms;
    m_expired = false;
}

int SqliteDeadline::progress(void *self)
{
    auto *deadline = static_cast<SqliteDeadline *>(self);
    const bool leaving = deadline->m_leaving && deadline->m_leaving->load(std::memory_order_relaxed);
    // Before the first start the clock is invalid, so only leaving can stop a statement.
    if (leaving || (deadline->m_clock.isValid() && deadline->m_clock.elapsed() > deadline->m_limitMs))
        deadline->m_expired = true;
    // Nonzero interrupts the statement; the flag holds until the next start.
    return deadline->m_expired ? 1 : 0;
}
