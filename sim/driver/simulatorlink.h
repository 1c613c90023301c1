#pragma once

#include "sim/protocol/protocol.h"

#include <QElapsedTimer>
#include <QLocalSocket>

// The stand-in driver's connection to the simulator serving its port. Every
// exchange is synchronous: one request, then one answer within the timeout.
// A failed exchange drops the connection, and a new one is tried at most once a
// second, so a missing simulator costs a polling pass no more than one failed
// connect a second, and a simulator started later is picked up.
class SimulatorLink
{
public:
    static constexpr int DefaultTimeoutMs = 500;
    static constexpr int RetryIntervalMs = 1000;

    // Selects the port and connects at once; a timeout of 0 or less is the default.
    void configure(quint16 port, int timeoutMs);
    bool isConfigured() const { return !m_path.isEmpty(); }

    // The answer to the request, or nothing when the simulator could not be reached.
    std::optional<qint16> exchange(const SimProtocol::Message &request);

private:
    bool ensureConnected();
    std::optional<qint16> readAnswer(const QElapsedTimer &clock);
    void drop();
    int remaining(const QElapsedTimer &clock) const;

    QLocalSocket m_socket;
    SimProtocol::Reader m_reader;
    QString m_path;
    int m_timeoutMs = DefaultTimeoutMs;
    QElapsedTimer m_lastAttempt;
};
