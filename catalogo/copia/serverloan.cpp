/*
 * Passes one connection from the lender's thread to a borrower's and back, through a state guarded
 * by one mutex. The borrower sets Asked, calls the door and sleeps; lend, reached by that request,
 * sets Lent and blocks its own thread until the state moves on, so the two never use the
 * connection at once.
 */
#include "catalogo/copia/serverloan.h"

#include <QDeadlineTimer>
#include <QMutexLocker>

#include <algorithm>

namespace {

constexpr qint64 sliceMs = 50; // how often a waiting borrower looks at `leaving`

} // namespace

void ServerLoan::setDoor(std::function<void()> door)
{
    const QMutexLocker locked(&m_lock);
    m_door = std::move(door);
    if (!m_door && m_state == State::Asked) {
        m_state = State::Idle;
        m_changed.wakeAll();
    }
}

bool ServerLoan::borrow(const std::function<void(PgConnection *)> &use, int waitMs, const std::atomic<bool> &leaving)
{
    QMutexLocker locked(&m_lock);
    if (!m_door)
        return false;
    m_state = State::Asked;
    // Called with m_lock held, so the door must only queue the request: lend run from here would
    // deadlock.
    m_door();
    const QDeadlineTimer deadline(waitMs);
    // `leaving` is looked at between sleeps: 120 ms left are slept as 50, 50 and 20.
    while (m_state == State::Asked && !leaving && !deadline.hasExpired())
        m_changed.wait(&m_lock, QDeadlineTimer(std::min(sliceMs, deadline.remainingTime())));
    if (m_state != State::Lent) {
        m_state = State::Idle; // a request still queued then lends nothing
        return false;
    }
    PgConnection *connection = m_connection;
    locked.unlock();
    use(connection);
    locked.relock();
    m_state = State::Returned;
    m_changed.wakeAll();
    return true;
}

void ServerLoan::lend(PgConnection *connection)
{
    const QMutexLocker locked(&m_lock);
    if (m_state != State::Asked)
        return;
    m_state = State::Lent;
    m_connection = connection;
    m_changed.wakeAll();
    while (m_state == State::Lent)
        m_changed.wait(&m_lock);
    m_connection = nullptr;
    if (m_state == State::Returned) // not a borrower's next request, already made
        m_state = State::Idle;
}
