#pragma once

#include <QMutex>
#include <QWaitCondition>

#include <atomic>
#include <functional>

class PgConnection;

// The catalogue's server connection, lent by the lookups' worker between two
// lookups to another thread (the head office's report), so that a store
// logs in once: the borrower asks and waits; the worker, when it comes to the
// request, hands the connection over and waits until it is given back.
class ServerLoan
{
public:
    // How a request reaches the lender: queued on its thread. None (the
    // lender gone): nothing is lent, and a borrower waiting stops waiting.
    void setDoor(std::function<void()> door);

    // Runs `use` on the calling thread with the lent connection (none when
    // the catalogue has no connection open now) once the lender hands it over,
    // within `waitMs`. False, `use` not run, when it did not: gone, busy all
    // that time, or `leaving` set. One borrower at a time.
    bool borrow(const std::function<void(PgConnection *)> &use, int waitMs, const std::atomic<bool> &leaving);

    // On the lender's thread, for a request: hands `connection` over to the
    // borrower still waiting, if one is, and waits until it is given back.
    void lend(PgConnection *connection);

private:
    enum class State { Idle, Asked, Lent, Returned };

    QMutex m_lock;
    QWaitCondition m_changed;
    std::function<void()> m_door; // guarded by m_lock, as all below
    State m_state = State::Idle;
    PgConnection *m_connection = nullptr;
};
