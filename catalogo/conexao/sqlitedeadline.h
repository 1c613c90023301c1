#pragma once

#include <QElapsedTimer>

#include <atomic>

struct sqlite3;

// Bounds the statements of one SQLite connection: a statement still running
// past its deadline, or once the connection's owner is leaving, is stopped by
// SQLite itself (it fails as interrupted). However the catalogue is made (a
// view that never ends, say), no statement runs for longer than allowed.
class SqliteDeadline
{
public:
    // `leaving`, when given, is set by another thread to stop at once.
    explicit SqliteDeadline(const std::atomic<bool> *leaving = nullptr) : m_leaving(leaving) { }
    ~SqliteDeadline();
    SqliteDeadline(const SqliteDeadline &) = delete;
    SqliteDeadline &operator=(const SqliteDeadline &) = delete;

    // Watches the statements of `db`, an open SQLite connection.
    void watch(sqlite3 *db);
    void release();

    // The statements that follow may run for `ms` milliseconds from now.
    void start(int ms);
    // Whether the last statement was stopped.
    bool expired() const { return m_expired; }

private:
    static int progress(void *self);

    const std::atomic<bool> *m_leaving;
    sqlite3 *m_handle = nullptr;
    QElapsedTimer m_clock;
    qint64 m_limitMs = 0;
    bool m_expired = false;
};
