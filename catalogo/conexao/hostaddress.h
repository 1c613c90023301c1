#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>

#include <atomic>

// A server's name turned into an address within a deadline. The system's
// resolver takes no deadline from the program (libpq would wait on it inside
// its connection calls, before there is a socket to wait on), so it runs on a
// thread of its own, which is given up at the deadline or when `leaving` is
// set: it then ends by itself whenever the resolver answers.
struct HostAddress
{
    enum class Outcome { Found, NotFound, NotInTime };
    Outcome outcome = Outcome::NotFound;
    QList<QByteArray> addresses; // numeric, each once, in the resolver's order, when found

    // A name that is an address already, or a socket folder, needs none.
    static bool needsLookup(const QByteArray &host);
    static HostAddress of(const QByteArray &host, const QDeadlineTimer &deadline, const std::atomic<bool> *leaving);
};
